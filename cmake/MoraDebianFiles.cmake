# Run by cpack after the install into the staging folder, before the Debian
# package is made from it: what Debian asks of a package beyond the installed
# files. The man pages are compressed (gzip -9n: no name or time stamp in
# them), and usr/share/doc/mora gets the copyright file and a changelog.
set(root ${CPACK_TEMPORARY_DIRECTORY})
set(doc ${root}/usr/share/doc/${CPACK_PACKAGE_NAME})

file(GLOB pages ${root}/usr/share/man/man*/*.[0-9])
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(MAKE_DIRECTORY ${doc})
file(COPY ${CPACK_MORA_DEBIAN_DIR}/copyright DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# SOURCE_DATE_EPOCH, when set, gives the date (a reproducible build).
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${doc}/changelog "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Built from the MORA ${CPACK_PACKAGE_VERSION} sources by scripts/package.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
