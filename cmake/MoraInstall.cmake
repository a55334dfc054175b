# `cmake --install` puts the programs, the libraries with their headers, the
# man pages and a CMake package into the prefix, so that another project can
#   find_package(mora)
#   target_link_libraries(app PRIVATE mora::mora)
# mora::mora is the batch library (no GL); the drawing library is installed,
# as mora::mora_drawing (and mora::mora_drawing_offscreen, which draws
# through OSMesa), only when it was built.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MORA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/mora)
# The headers include each other as <mora/Name.h>, so they share one folder.
set(MORA_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/mora)

# The find_dependency lines for the packages the targets link through (as
# imported targets Package::name), for the consumer's find_package(mora).
function(mora_package_dependencies out)
  set(lines "")
  foreach(target ${ARGN})
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(package Threads OpenGL GLUT JPEG PNG)
      if("${links}" MATCHES "${package}::" AND NOT lines MATCHES "\\(${package}\\)")
        string(APPEND lines "find_dependency(${package})\n")
      endif()
    endforeach()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(mora_libraries mora mora_segmentation mora_mesh mora_geometry mora_foundation)
mora_package_dependencies(MORA_DEPENDENCIES ${mora_libraries})
install(TARGETS ${mora_libraries} EXPORT mora-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT mora-targets NAMESPACE mora:: DESTINATION ${MORA_CMAKE_DIR})
foreach(library mora_segmentation mora_mesh mora_geometry mora_foundation)
  get_property(headers GLOBAL PROPERTY MORA_HEADERS_${library})
  install(FILES ${headers} DESTINATION ${MORA_HEADER_DIR})
endforeach()

# The drawing library goes into a package file of its own, with the packages
# it links through looked up again, so mora::mora stays free of GL.
set(MORA_DRAWING_INSTALLED OFF)
set(MORA_DRAWING_DEPENDENCIES "")
if(TARGET mora_drawing)
  set(MORA_DRAWING_INSTALLED ON)
  mora_package_dependencies(MORA_DRAWING_DEPENDENCIES mora_drawing)
  set(drawing_libraries mora_drawing)
  if(TARGET mora_drawing_offscreen)
    list(APPEND drawing_libraries mora_drawing_offscreen)
  endif()
  install(TARGETS ${drawing_libraries} EXPORT mora-drawing-targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT mora-drawing-targets NAMESPACE mora:: DESTINATION ${MORA_CMAKE_DIR})
  get_property(headers GLOBAL PROPERTY MORA_HEADERS_mora_drawing)
  install(FILES ${headers} DESTINATION ${MORA_HEADER_DIR})
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/moraConfig.cmake.in ${CMAKE_BINARY_DIR}/moraConfig.cmake
  INSTALL_DESTINATION ${MORA_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/moraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/moraConfig.cmake ${CMAKE_BINARY_DIR}/moraConfigVersion.cmake
  DESTINATION ${MORA_CMAKE_DIR})

foreach(program regionScore regionStats regionTidy regionSplit cutPainter regionRender)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# A program's man page is installed with the program.
set(man_pages regionScore regionStats regionTidy regionSplit)
if(TARGET cutPainter)
  list(APPEND man_pages cutPainter)
endif()
if(TARGET regionRender)
  list(APPEND man_pages regionRender)
endif()
if(TARGET regionHullPoints)
  list(APPEND man_pages regionHulls)
endif()
if(MORA_BUILD_PYTHON_TOOLS)
  list(APPEND man_pages mora-dataset)
endif()
list(TRANSFORM man_pages PREPEND ${PROJECT_SOURCE_DIR}/man/)
list(TRANSFORM man_pages APPEND .1)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
