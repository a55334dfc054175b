# The optional parts of the build and what each needs (Debian packages):
#   MORA_BUILD_CUTPAINTER    cutPainter and the drawing library: libgl-dev libglu1-mesa-dev freeglut3-dev
#                            libjpeg62-turbo-dev libpng-dev
#   MORA_BUILD_REGIONRENDER  regionRender, with the drawing library and Mesa's offscreen renderer: libgl-dev
#                            libglu1-mesa-dev libjpeg62-turbo-dev libpng-dev libosmesa6-dev
#   MORA_BUILD_TESTS         the tests: libgtest-dev, and python3-pytest for the tests of the Python parts
#   MORA_BUILD_PYTHON        the Python module mora: python3-dev pybind11-dev python3-numpy
#   MORA_BUILD_PYTHON_TOOLS  mora-dataset and regionHulls, Python 3 programs: python3
#   MORA_BUILD_REPORT_3D     the 3D view of mora-dataset's report: three.js taken from the npm registry when
#                            building, with npm
# A part whose option is ON is built when what it needs is found, and left
# out otherwise; one line of the configure step names every part left out and
# the packages it lacks. OFF leaves a part out without a word. With
# MORA_REQUIRE_ALL_PARTS=ON a part that would be left out stops the configure
# step instead (the test command and the Debian package build set it).
# The library and the batch programs need nothing beyond the compiler.
option(MORA_BUILD_PYTHON "Build the Python module mora (needs pybind11-dev, python3-dev and python3-numpy)" ON)
option(MORA_BUILD_PYTHON_TOOLS "Install mora-dataset and regionHulls (need python3)" ON)
option(MORA_REQUIRE_ALL_PARTS "Stop when a part whose option is ON cannot be built, instead of leaving it out" OFF)

set(mora_left_out "")
set(mora_left_out_options "")
# Notes the package as missing unless the variable `found` is true.
macro(mora_need found package)
  if(NOT ${found})
    list(APPEND missing ${package})
  endif()
endmacro()

# When packages are missing (the list `missing`), leaves the part of the
# option out of this configure run (the cached choice stays, so a later run
# with the packages installed builds it) and notes them.
macro(mora_leave_out_if_missing option part)
  if(missing)
    set(${option} OFF)
    string(JOIN " " mora_packages ${missing})
    if(mora_left_out)
      string(APPEND mora_left_out "; ")
    endif()
    string(APPEND mora_left_out "${part} (needs ${mora_packages})")
    list(APPEND mora_left_out_options -D${option}=OFF)
  endif()
endmacro()

# The interactive tool: GL and GLU, GLUT for its window, libjpeg and libpng
# for images.
if(MORA_BUILD_CUTPAINTER)
  find_package(OpenGL COMPONENTS OpenGL)
  find_package(GLUT)
  find_package(JPEG)
  find_package(PNG)
  set(missing "")
  mora_need(OpenGL_OpenGL_FOUND libgl-dev)
  mora_need(OPENGL_GLU_FOUND libglu1-mesa-dev)
  mora_need(GLUT_FOUND freeglut3-dev)
  mora_need(JPEG_FOUND libjpeg62-turbo-dev)
  mora_need(PNG_FOUND libpng-dev)
  mora_leave_out_if_missing(MORA_BUILD_CUTPAINTER "cutPainter and the drawing library")
endif()

# Pictures made without a display: the drawing library (no window) and
# Mesa's offscreen renderer.
option(MORA_BUILD_REGIONRENDER "Build regionRender, which draws segmentations without a display (needs libgl-dev, libglu1-mesa-dev, libjpeg62-turbo-dev, libpng-dev and libosmesa6-dev)" ON)
if(MORA_BUILD_REGIONRENDER)
  list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
  find_package(OpenGL COMPONENTS OpenGL)
  find_package(JPEG)
  find_package(PNG)
  find_package(OSMesa)
  set(missing "")
  mora_need(OpenGL_OpenGL_FOUND libgl-dev)
  mora_need(OPENGL_GLU_FOUND libglu1-mesa-dev)
  mora_need(JPEG_FOUND libjpeg62-turbo-dev)
  mora_need(PNG_FOUND libpng-dev)
  mora_need(OSMesa_FOUND libosmesa6-dev)
  mora_leave_out_if_missing(MORA_BUILD_REGIONRENDER "regionRender")
endif()

# The Python parts. Their python3 is the first with numpy (the module's tests
# and its users need it): the one on the PATH, else Debian's /usr/bin/python3,
# where the python3-* packages go; -DPython3_EXECUTABLE=... names another.
if((MORA_BUILD_PYTHON OR MORA_BUILD_PYTHON_TOOLS) AND NOT CMAKE_DISABLE_FIND_PACKAGE_Python3)
  if(NOT Python3_EXECUTABLE)
    foreach(candidate python3 /usr/bin/python3)
      find_program(mora_python_candidate NAMES ${candidate} NO_CACHE)
      if(mora_python_candidate)
        execute_process(COMMAND ${mora_python_candidate} -c "import numpy" RESULT_VARIABLE no_numpy
                        OUTPUT_QUIET ERROR_QUIET)
        if(no_numpy EQUAL 0)
          set(Python3_EXECUTABLE ${mora_python_candidate})
          break()
        endif()
      endif()
      unset(mora_python_candidate)
    endforeach()
  endif()
  find_package(Python3 COMPONENTS Interpreter)
endif()
if(MORA_BUILD_PYTHON_TOOLS AND NOT Python3_Interpreter_FOUND)
  set(missing python3)
  mora_leave_out_if_missing(MORA_BUILD_PYTHON_TOOLS "mora-dataset and regionHulls")
endif()
# The 3D view of mora-dataset's report: three.js, fetched from the npm
# registry by the build (python/mora_dataset/FetchThree.cmake).
option(MORA_BUILD_REPORT_3D "Fetch three.js from the npm registry for the 3D view of mora-dataset's report (needs npm)" ON)
if(MORA_BUILD_REPORT_3D AND MORA_BUILD_PYTHON_TOOLS)
  find_program(MORA_NPM npm)
  set(missing "")
  mora_need(MORA_NPM npm)
  mora_leave_out_if_missing(MORA_BUILD_REPORT_3D "the report's 3D view")
endif()
if(MORA_BUILD_PYTHON)
  set(missing "")
  if(NOT Python3_Interpreter_FOUND)
    list(APPEND missing python3-dev pybind11-dev python3-numpy)
  else()
    find_package(Python3 COMPONENTS Interpreter Development.Module)
    mora_need(Python3_Development.Module_FOUND python3-dev)
    find_package(pybind11 CONFIG QUIET)
    mora_need(pybind11_FOUND pybind11-dev)
    execute_process(COMMAND ${Python3_EXECUTABLE} -c "import numpy" RESULT_VARIABLE no_numpy OUTPUT_QUIET ERROR_QUIET)
    if(no_numpy EQUAL 0)
      set(numpy_found ON)
    endif()
    mora_need(numpy_found python3-numpy)
  endif()
  mora_leave_out_if_missing(MORA_BUILD_PYTHON "the Python module")
endif()

# The tests: GoogleTest, and pytest for those of the Python parts.
if(MORA_BUILD_TESTS)
  find_package(GTest)
  set(missing "")
  mora_need(GTest_FOUND libgtest-dev)
  # The interpreters that run them: the module's, and Debian's for the tools
  # (as python/mora_dataset and python/mora_hulls choose).
  set(test_pythons "")
  if(MORA_BUILD_PYTHON)
    list(APPEND test_pythons ${Python3_EXECUTABLE})
  endif()
  if(MORA_BUILD_PYTHON_TOOLS)
    if(EXISTS /usr/bin/python3)
      list(APPEND test_pythons /usr/bin/python3)
    else()
      list(APPEND test_pythons ${Python3_EXECUTABLE})
    endif()
  endif()
  foreach(python ${test_pythons})
    execute_process(COMMAND ${python} -c "import pytest" RESULT_VARIABLE no_pytest OUTPUT_QUIET ERROR_QUIET)
    if(NOT no_pytest EQUAL 0)
      list(APPEND missing python3-pytest)
      break()
    endif()
  endforeach()
  mora_leave_out_if_missing(MORA_BUILD_TESTS "the tests")
endif()

if(mora_left_out)
  string(JOIN " " mora_left_out_options ${mora_left_out_options})
  set(mora_left_out_line "Left out, for want of packages: ${mora_left_out}. Install them and run cmake again to build these parts, or turn the parts off to build without this line: ${mora_left_out_options}")
  if(MORA_REQUIRE_ALL_PARTS)
    message(FATAL_ERROR "${mora_left_out_line}")
  endif()
  # NOTICE goes to standard error: seen even when the configure step's
  # report is not.
  message(NOTICE "${mora_left_out_line}")
endif()
