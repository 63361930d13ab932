# Installation and the Debian package.
#
# zarno_install_program(<target> <one-line description>) installs a
# command-line program and, in a native build, its manual page: the page kept
# by hand in docs/man/<target>.1, compressed as Debian wants it. The
# description is the page's NAME line; the test of the page holds the page
# to it and to the program's --help (tests/install).
include(GNUInstallDirs)

find_program(ZARNO_GZIP gzip)
if(ZARNO_GZIP AND NOT CMAKE_CROSSCOMPILING)
  add_custom_target(zarno_manpages ALL)
endif()
set_property(GLOBAL PROPERTY ZARNO_MANUAL_PAGES "")

# Compresses the manual page Source (a file of docs/man/) into the build and
# installs it into section 1.
function(zarno_install_manual_page source)
  get_filename_component(_name "${source}" NAME)
  set(_page "${PROJECT_BINARY_DIR}/man/${_name}")
  add_custom_command(
    OUTPUT "${_page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${_page}"
    COMMAND "${ZARNO_GZIP}" -n -9 -f "${_page}"
    DEPENDS "${source}"
    COMMENT "Compressing the manual page ${_name}"
    VERBATIM)
  string(REPLACE "." "_" _target "${_name}_manpage")
  add_custom_target(${_target} DEPENDS "${_page}.gz")
  add_dependencies(zarno_manpages ${_target})
  install(FILES "${_page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

function(zarno_install_program target description)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT TARGET zarno_manpages)
    return()
  endif()
  zarno_install_manual_page("${PROJECT_SOURCE_DIR}/docs/man/${target}.1")
  set_property(GLOBAL APPEND PROPERTY ZARNO_MANUAL_PAGES "${target}|${description}")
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

