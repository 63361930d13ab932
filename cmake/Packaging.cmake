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
  # The page names the product's version and its release date as the build
  # sets them (@ZARNO_PRODUCT_VERSION@, @ZARNO_RELEASE_DATE@); the page's test
  # reads this copy.
  set(_filled "${PROJECT_BINARY_DIR}/man-pages/${_name}")
  configure_file("${source}" "${_filled}" @ONLY)
  set(_page "${PROJECT_BINARY_DIR}/man/${_name}")
  add_custom_command(
    OUTPUT "${_page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_filled}" "${_page}"
    COMMAND "${ZARNO_GZIP}" -n -9 -f "${_page}"
    DEPENDS "${_filled}"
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

# The package holds whatever the build installs: on Windows an installer and
# a portable zip (cmake/WindowsInstaller.cmake), elsewhere a Debian package,
# whose dependencies come from the programs' own shared libraries
# (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME zarno-fw-updater)
set(CPACK_PACKAGE_VERSION "${ZARNO_PRODUCT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zarno")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware updater for networked Zarno devices")
if(WIN32)
  include(WindowsInstaller)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The maker's own domain, as the desktop entry's id (com.zarno.fwupdater) names it.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zarno FW Updater team <fw-updater@zarno.com>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION
    "The updater window (ZarnoFWUpdater) checks a device's firmware versions,
loads and checks a firmware package and uploads it to the device. Beside it:
the command-line updater zarno-fwu for one device or a rack, the package
maker and a device simulator for trying the updater without hardware.")
if(ZARNO_DEVELOPMENT_SETTINGS)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

Built with the development settings: this package matches no real device and
must not be installed at a site.")
endif()

# /usr/share/doc/zarno-fw-updater: the machine-readable copyright file and the
# package's changelog (a native package: changelog.gz), kept in
# cmake/debian/, and the reasoned overrides of what lintian reports. The
# changelog's latest entry takes the release date from the build.
set(_debian "${PROJECT_SOURCE_DIR}/cmake/debian")
file(STRINGS "${_debian}/changelog.in" _latest LIMIT_COUNT 1)
if(NOT _latest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog.in begins with \"${_latest}\": "
                      "its latest entry must be of version ${CPACK_PACKAGE_VERSION}")
endif()
set(_doc "${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME}")
install(FILES "${_debian}/copyright" DESTINATION "${_doc}")
install(FILES "${_debian}/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME "${CPACK_PACKAGE_NAME}")
if(TARGET zarno_manpages)
  set(_filled_changelog "${PROJECT_BINARY_DIR}/debian-filled/changelog")
  configure_file("${_debian}/changelog.in" "${_filled_changelog}" @ONLY)
  set(_changelog "${PROJECT_BINARY_DIR}/debian/changelog")
  add_custom_command(
    OUTPUT "${_changelog}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_filled_changelog}" "${_changelog}"
    COMMAND "${ZARNO_GZIP}" -n -9 -f "${_changelog}"
    DEPENDS "${_filled_changelog}"
    COMMENT "Compressing the package's changelog"
    VERBATIM)
  add_custom_target(zarno_deb_changelog ALL DEPENDS "${_changelog}.gz")
  install(FILES "${_changelog}.gz" DESTINATION "${_doc}")
endif()
