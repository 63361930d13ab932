# Run by CPack after it made a package: writes the Qt source that was built
# (the files of CPACK_ZARNO_QT_SOURCE: Debian's source package and the
# configure options) into the zip CPACK_ZARNO_QT_SOURCE_ARCHIVE where the
# packages go (CPACK_PACKAGE_DIRECTORY; CPACK_PACKAGE_FILES still names them
# in CPack's own folder). Made anew after each package, of the same files.
file(GLOB _files RELATIVE "${CPACK_ZARNO_QT_SOURCE}" "${CPACK_ZARNO_QT_SOURCE}/*")
list(SORT _files)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${CPACK_PACKAGE_DIRECTORY}/${CPACK_ZARNO_QT_SOURCE_ARCHIVE}" --format=zip ${_files}
  WORKING_DIRECTORY "${CPACK_ZARNO_QT_SOURCE}"
  COMMAND_ERROR_IS_FATAL ANY)
