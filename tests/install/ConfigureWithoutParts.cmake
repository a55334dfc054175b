# cmake -P script: configures the source tree as a machine with nothing
# optional installed meets it (every optional package disabled, so CMake finds
# none), in WORK_DIR: the configure step succeeds and names in one line what
# it left out; the build and its install hold the library and the batch
# programs and nothing of the parts left out (cutPainter.1 neither). Turned
# off, the parts are left out without a word; with MORA_REQUIRE_ALL_PARTS a
# missing part stops the configure step.
file(REMOVE_RECURSE ${WORK_DIR})
set(none)
foreach(package GTest OpenGL GLUT JPEG PNG OSMesa Python3 pybind11)
  list(APPEND none -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()

function(configure dir)
  execute_process(COMMAND ${CMAKE_COMMAND} --no-warn-unused-cli -S ${SOURCE_DIR} -B ${WORK_DIR}/${dir}
                          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Debug ${none} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(status ${status} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

set(line "Left out, for want of packages: cutPainter and the drawing library (needs libgl-dev libglu1-mesa-dev freeglut3-dev libjpeg62-turbo-dev libpng-dev); regionRender (needs libgl-dev libglu1-mesa-dev libjpeg62-turbo-dev libpng-dev libosmesa6-dev); mora-dataset and regionHulls (needs python3); the Python module (needs python3-dev pybind11-dev python3-numpy); the tests (needs libgtest-dev). Install them and run cmake again to build these parts, or turn the parts off to build without this line: -DMORA_BUILD_CUTPAINTER=OFF -DMORA_BUILD_REGIONRENDER=OFF -DMORA_BUILD_PYTHON_TOOLS=OFF -DMORA_BUILD_PYTHON=OFF -DMORA_BUILD_TESTS=OFF\n")
configure(bare)
if(NOT status EQUAL 0 OR NOT err STREQUAL line)
  message(FATAL_ERROR "configure without the optional packages: status ${status}, said\n[${err}]\nnot\n[${line}]")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/bare -j 4 RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the build without the optional parts fails:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${WORK_DIR}/bare --prefix ${WORK_DIR}/prefix
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "its install fails:\n${err}")
endif()
file(GLOB programs RELATIVE ${WORK_DIR}/prefix ${WORK_DIR}/prefix/bin/* ${WORK_DIR}/prefix/libexec/mora/*)
file(GLOB pages RELATIVE ${WORK_DIR}/prefix ${WORK_DIR}/prefix/share/man/man1/*)
file(GLOB_RECURSE python RELATIVE ${WORK_DIR}/prefix ${WORK_DIR}/prefix/*.py ${WORK_DIR}/prefix/*.so)
set(installed ${programs} ${pages} ${python})
set(expected bin/regionScore bin/regionSplit bin/regionStats bin/regionTidy share/man/man1/regionScore.1
             share/man/man1/regionSplit.1 share/man/man1/regionStats.1 share/man/man1/regionTidy.1)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed without the optional parts: ${installed}\nnot: ${expected}")
endif()
execute_process(COMMAND ${WORK_DIR}/prefix/bin/regionScore --version OUTPUT_VARIABLE out)
if(NOT out STREQUAL "regionScore ${VERSION}\n")
  message(FATAL_ERROR "the installed regionScore --version printed [${out}]")
endif()

configure(off -DMORA_BUILD_CUTPAINTER=OFF -DMORA_BUILD_REGIONRENDER=OFF -DMORA_BUILD_PYTHON_TOOLS=OFF -DMORA_BUILD_PYTHON=OFF -DMORA_BUILD_TESTS=OFF)
if(NOT status EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "configure with the parts turned off: status ${status}, said [${err}]")
endif()

configure(required -DMORA_REQUIRE_ALL_PARTS=ON)
if(status EQUAL 0 OR NOT err MATCHES "CMake Error at .*Left out, for want of packages: cutPainter")
  message(FATAL_ERROR "configure requiring every part went on: status ${status}, said [${err}]")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
