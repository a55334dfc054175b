# The Debian package, made by scripts/package (cpack -G DEB in a release build
# for the prefix /usr): mora_<version>_amd64.deb with everything the install
# rules put into the prefix. The binaries' Depends come from dpkg-shlibdeps;
# the Python parts' are listed here: the module is built for one python3
# minor version, regionHulls and mora-dataset are python3 scripts, and
# mora-dataset reads and plots with pandas and matplotlib. qconvex (qhull-bin,
# for regionHulls) is recommended; mora-dataset's other engines suggest GNU
# parallel and Slurm.
set(CPACK_PACKAGE_NAME mora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare, measure, cut and transfer segmentations of triangle meshes")
set(CPACK_PACKAGE_DESCRIPTION "MORA is a toolkit for per-face segmentations of triangle meshes, for
researchers who evaluate segmentation algorithms against each other and
against human ground truth. regionScore compares segmentations (consistency
error, Hamming distance, Rand index, cut discrepancy), regionStats measures
them, regionTidy transfers them between meshes, regionSplit exports segments,
regionHulls makes convex hulls for the convexity statistic, cutPainter cuts
segments by hand, regionRender draws them into pictures without a display,
and mora-dataset runs the programs over whole data sets. The package also
holds the Python module mora, the static libraries with their
headers and a CMake package (find_package(mora)).")
set(CPACK_PACKAGE_CONTACT "MORA developers <mora-developers@users.noreply.invalid>")
set(MORA_PACKAGE_MAINTAINER "" CACHE STRING "The package's Maintainer (\"Name <address>\"); empty: $DEBFULLNAME <$DEBEMAIL> when set, else the MORA developers")
if(MORA_PACKAGE_MAINTAINER)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MORA_PACKAGE_MAINTAINER}")
elseif(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Installed for the prefix /usr with DESTDIR pointing into the staging folder,
# so that the install rules see the prefix the package has (the Python
# module's folder is chosen from it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(mora_depends "")
set(mora_suggests "")
if(TARGET mora_python)
  # Mesh.to_meshio and the meshes from_meshio takes.
  list(APPEND mora_suggests python3-meshio)
  math(EXPR python_next "${Python3_VERSION_MINOR} + 1")
  list(APPEND mora_depends "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~)"
       "python3 (<< ${Python3_VERSION_MAJOR}.${python_next})" python3-numpy)
endif()
if(MORA_BUILD_PYTHON_TOOLS)
  list(APPEND mora_depends python3 python3-pandas python3-matplotlib)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qhull-bin")
  list(APPEND mora_suggests parallel slurm-wlm)
endif()
list(JOIN mora_suggests ", " CPACK_DEBIAN_PACKAGE_SUGGESTS)
list(REMOVE_DUPLICATES mora_depends)
if(TARGET mora_python)
  list(REMOVE_ITEM mora_depends python3)
endif()
list(JOIN mora_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# What Debian asks of every package beyond the installed files (compressed
# man pages, the copyright file and a changelog), added in the staging folder.
set(CPACK_MORA_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/MoraDebianFiles.cmake)
include(CPack)
