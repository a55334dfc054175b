# cmake -P script: takes three.js VERSION from the npm registry with NPM
# (npm pack, which checks the package against the registry's checksum) and
# puts its classic-script build three.min.js, its LICENSE and a VERSION file
# into DIR, for the 3D view of mora-dataset's report.
file(REMOVE_RECURSE ${DIR}/download)
file(MAKE_DIRECTORY ${DIR}/download)
execute_process(COMMAND ${NPM} pack three@${VERSION} --silent --pack-destination ${DIR}/download
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm could not fetch three@${VERSION} from the npm registry (${status}):\n${err}\n"
                      "Turn the report's 3D view off with -DMORA_BUILD_REPORT_3D=OFF to build without it.")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${DIR}/download/three-${VERSION}.tgz
                        package/build/three.min.js package/LICENSE
                WORKING_DIRECTORY ${DIR}/download COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${DIR}/download/package/build/three.min.js ${DIR}/download/package/LICENSE DESTINATION ${DIR})
file(WRITE ${DIR}/VERSION "${VERSION}\n")
file(REMOVE_RECURSE ${DIR}/download)
