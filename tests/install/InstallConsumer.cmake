# cmake -P script (the install folders come from the caller, as GNUInstallDirs
# names them): install MORA_BUILD_DIR into WORK_DIR/prefix, check the
# installed tree, then configure, build and run the consumer project against it.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect_output expected)
  run(${ARGN})
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${ARGN}\nprinted: [${out}]\nexpected: [${expected}]")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${MORA_BUILD_DIR} --prefix ${prefix})

# A program and its man page are installed together, or neither (cutPainter,
# regionRender, and the Python tools regionHulls and mora-dataset, are built
# when what they need is there).
set(cutpainter ${CMAKE_INSTALL_BINDIR}/cutPainter ${CMAKE_INSTALL_MANDIR}/man1/cutPainter.1)
set(regionrender ${CMAKE_INSTALL_BINDIR}/regionRender ${CMAKE_INSTALL_MANDIR}/man1/regionRender.1)
set(hulls ${CMAKE_INSTALL_BINDIR}/regionHulls ${CMAKE_INSTALL_LIBEXECDIR}/mora/regionHullPoints
          ${CMAKE_INSTALL_MANDIR}/man1/regionHulls.1 ${CMAKE_INSTALL_MANDIR}/man1/mora-dataset.1)
foreach(file
    ${CMAKE_INSTALL_BINDIR}/regionScore ${CMAKE_INSTALL_BINDIR}/regionStats
    ${CMAKE_INSTALL_BINDIR}/regionTidy ${CMAKE_INSTALL_BINDIR}/regionSplit
    ${CMAKE_INSTALL_INCLUDEDIR}/mora/Segmentation.h ${CMAKE_INSTALL_INCLUDEDIR}/mora/R3Mesh.h
    ${CMAKE_INSTALL_INCLUDEDIR}/mora/R3Point.h ${CMAKE_INSTALL_INCLUDEDIR}/mora/Report.h
    ${CMAKE_INSTALL_LIBDIR}/cmake/mora/moraConfig.cmake ${CMAKE_INSTALL_LIBDIR}/cmake/mora/moraConfigVersion.cmake
    ${CMAKE_INSTALL_MANDIR}/man1/regionScore.1 ${CMAKE_INSTALL_MANDIR}/man1/regionStats.1
    ${CMAKE_INSTALL_MANDIR}/man1/regionTidy.1 ${CMAKE_INSTALL_MANDIR}/man1/regionSplit.1)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
foreach(part cutpainter regionrender hulls)
  string(TOUPPER ${part} built)
  foreach(file ${${part}})
    if(WITH_${built} AND NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    elseif(NOT WITH_${built} AND EXISTS ${prefix}/${file})
      message(FATAL_ERROR "installed, though its program was not built: ${file}")
    endif()
  endforeach()
endforeach()
file(GLOB_RECURSE test_files ${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/*TestSupport.h ${prefix}/${CMAKE_INSTALL_INCLUDEDIR}/*/tests/*)
if(test_files)
  message(FATAL_ERROR "test files installed: ${test_files}")
endif()

run(${CMAKE_COMMAND} -S ${CONSUMER_SOURCE} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_CXX_COMPILER=${CONSUMER_CXX} -DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS}
  -DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
expect_output("MORA ${MORA_VERSION}: 5856 faces, 14 segments\n"
  ${WORK_DIR}/build/consumer ${MORA_TEST_DATA}/spot.off ${MORA_TEST_DATA}/spot_0.seg)

if(EXISTS ${prefix}/${CMAKE_INSTALL_LIBDIR}/cmake/mora/mora-drawing-targets.cmake)
  run(${WORK_DIR}/build/drawing_consumer)
endif()

# mora::mora brings no GL into a program that links it.
run(ldd ${WORK_DIR}/build/consumer)
if(out MATCHES "libGL|libGLU|libglut|libjpeg")
  message(FATAL_ERROR "the consumer links drawing libraries:\n${out}")
endif()

# The installed programs run from the prefix; regionHulls finds its helper there.
expect_output("regionScore ${MORA_VERSION}\n" ${prefix}/${CMAKE_INSTALL_BINDIR}/regionScore --version)
if(NOT WITH_HULLS)
  return()
endif()
run(${prefix}/${CMAKE_INSTALL_BINDIR}/regionHulls ${MORA_TEST_DATA}/cube.off -id cube -nFilesIn 1
  -dirIn ${MORA_TEST_DATA} -dirHull ${WORK_DIR}/hulls)
file(READ ${WORK_DIR}/hulls/cube_0/AreaVol.txt area_volume)
if(NOT area_volume STREQUAL "0 6 1\n")
  message(FATAL_ERROR "installed regionHulls wrote AreaVol.txt [${area_volume}]")
endif()

# mora-dataset runs from the prefix, and its package imports with the
# PYTHONPATH the README gives; its functions run the installed programs.
expect_output("mora-dataset ${MORA_VERSION}\n" ${prefix}/${CMAKE_INSTALL_BINDIR}/mora-dataset --version)
expect_output("45\n" ${CMAKE_COMMAND} -E env PYTHONPATH=${prefix}/${CMAKE_INSTALL_DATADIR}/mora/python
  /usr/bin/python3 -c "import sys, mora_dataset\nprint(len(mora_dataset.score(*sys.argv[1:3], measures='RI', plots=False, bin=sys.argv[3])))"
  ${MORA_TEST_DATA}/dataset ${WORK_DIR}/dataset-run ${prefix}/${CMAKE_INSTALL_BINDIR})
