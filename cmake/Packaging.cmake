# Installation and the Debian package.
#
# zarno_install_program(<target> <one-line description>) installs a
# command-line program and, where help2man can run it (a native build), its
# manual page made from its --help and --version output.
include(GNUInstallDirs)

find_program(ZARNO_HELP2MAN help2man)
find_program(ZARNO_GZIP gzip)
if(ZARNO_HELP2MAN AND ZARNO_GZIP AND NOT CMAKE_CROSSCOMPILING)
  add_custom_target(zarno_manpages ALL)
endif()

function(zarno_install_program target description)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT TARGET zarno_manpages)
    return()
  endif()
  set(_page "${PROJECT_BINARY_DIR}/man/${target}.1")
  add_custom_command(
    OUTPUT "${_page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/man"
    COMMAND "${ZARNO_HELP2MAN}" --no-info --no-discard-stderr "--name=${description}"
            --output "${_page}" "$<TARGET_FILE:${target}>"
    COMMAND "${ZARNO_GZIP}" -n -9 -f "${_page}"
    DEPENDS ${target}
    COMMENT "Making the manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}_manpage DEPENDS "${_page}.gz")
  add_dependencies(zarno_manpages ${target}_manpage)
  install(FILES "${_page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The package holds whatever the build installs. Its dependencies come from
# the programs' own shared libraries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarno-fw-updater)
set(CPACK_PACKAGE_VERSION "${ZARNO_PRODUCT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zarno")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware updater for networked Zarno devices")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zarno FW Updater team <fw-updater@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION
    "The updater window (ZarnoFWUpdater) checks a device's firmware versions, loads and
checks a firmware package and uploads it to the device. Beside it: the package tools
and a device simulator for trying the updater without hardware.")
if(ZARNO_DEVELOPMENT_SETTINGS)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

Built with the development settings: this package matches no real device and
must not be installed at a site.")
endif()
