# Run by CPack after it made a package: writes the Qt source that was built
# (the files of CPACK_ZARNO_QT_SOURCE: Debian's source package and the
# configure options) into the zip CPACK_ZARNO_QT_SOURCE_ARCHIVE beside the
# packages. Made anew after each package; the same files each time.
list(GET CPACK_PACKAGE_FILES 0 _package)
get_filename_component(_packages "${_package}" DIRECTORY)
file(GLOB _files RELATIVE "${CPACK_ZARNO_QT_SOURCE}" "${CPACK_ZARNO_QT_SOURCE}/*")
list(SORT _files)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${_packages}/${CPACK_ZARNO_QT_SOURCE_ARCHIVE}" --format=zip ${_files}
  WORKING_DIRECTORY "${CPACK_ZARNO_QT_SOURCE}"
  COMMAND_ERROR_IS_FATAL ANY)
