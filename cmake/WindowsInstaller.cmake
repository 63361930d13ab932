# The Windows delivery, made by CPack on the build machine: an installer
# (NSIS; makensis from Debian's nsis package), a Windows Installer package
# (MSI, for an IT department that deploys by policy; wixl from Debian's
# wixl package, run by CPack's External generator) and a portable zip of the
# same programs, and beside them the Qt source that was built. The installer
# and the MSI put the window (with Qt's DLLs) and the three command-line
# programs under Program Files, add a Start-menu entry for the window, an
# entry in Apps & Features with the product's version and the firewall rules
# that let a device's data connection in (cmake/windows/FirewallRules.cmake),
# and remove all of it again at an uninstall. The zip has a README.txt that
# says what to allow in the firewall instead. A build with the development
# settings says so in the files' names and in the installers' texts: it
# matches no real device and must never go to a site.
set(CPACK_GENERATOR NSIS ZIP External)
set(_zarno_title "Zarno FW Updater")
set(_zarno_file "ZarnoFWUpdater-${ZARNO_PRODUCT_VERSION}")
set(_zarno_warning "")
if(ZARNO_DEVELOPMENT_SETTINGS)
  set(_zarno_title "${_zarno_title} (development build, not for sites)")
  string(APPEND _zarno_file "-development-only")
  set(_zarno_warning
      "DEVELOPMENT BUILD: built with the development settings. It matches no real device and must never be installed at a site.\r\n\r\n")
endif()
set(CPACK_PACKAGE_FILE_NAME "${_zarno_file}-win64")

set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zarno FW Updater")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "ZarnoFWUpdater")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer and uninstaller, like the programs they carry: they see
# the 64-bit Program Files and registry without redirection, and run where
# only 64-bit programs do (Debian's makensis has the 64-bit stubs).
# The Start-menu folder is the title, without the version: a development
# build says so there too.
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n!define MUI_STARTMENUPAGE_DEFAULTFOLDER \\\"${_zarno_title}\\\"\n!include \\\"${PROJECT_BINARY_DIR}/nsis/Firewall.nsh\\\"")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!insertmacro ZarnoAddFirewallRules")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro ZarnoRemoveFirewallRules")
set(CPACK_NSIS_PACKAGE_NAME "${_zarno_title} ${ZARNO_PRODUCT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "${_zarno_title}")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/app/resources/MainIcon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/app/resources/MainIcon.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\ZarnoFWUpdater.exe")
# The Start-menu entry: the window, under the product's name.
set(CPACK_PACKAGE_EXECUTABLES ZarnoFWUpdater "Zarno FW Updater")
# Apps & Features' help link, of the installer's entry and the MSI's.
set(ZARNO_HELP_LINK "https://www.zarno.com/support")
set(CPACK_NSIS_HELP_LINK "${ZARNO_HELP_LINK}")

# The firewall rules, for the installer (Firewall.nsh), the MSI and the zip's
# README.txt.
include("${CMAKE_CURRENT_LIST_DIR}/windows/FirewallRules.cmake")
set(ZARNO_NSIS_ADD_FIREWALL_RULES "")
set(ZARNO_NSIS_REMOVE_FIREWALL_RULES "")
set(ZARNO_PORTABLE_FIREWALL_COMMANDS "")
foreach(_rule IN LISTS ZARNO_FIREWALL_RULES)
  string(REPLACE "|" ";" _fields "${_rule}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _program)
  set(_path "$INSTDIR\\bin\\${_program}")
  zarno_firewall_arguments(_delete delete "${_name}" "${_path}")
  zarno_firewall_arguments(_add add "${_name}" "${_path}")
  string(APPEND ZARNO_NSIS_ADD_FIREWALL_RULES "  !insertmacro ZarnoAddFirewallRule \"${_name}\" \"${_path}\" '${_delete}' '${_add}'\n")
  string(APPEND ZARNO_NSIS_REMOVE_FIREWALL_RULES "  !insertmacro ZarnoFirewall '${_delete}'\n")
  zarno_firewall_arguments(_add add "${_name}" "%CD%\\bin\\${_program}")
  string(APPEND ZARNO_PORTABLE_FIREWALL_COMMANDS "  netsh ${_add}\n")
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/Firewall.nsh.in" "${PROJECT_BINARY_DIR}/nsis/Firewall.nsh" @ONLY)

# The MSI (cmake/windows/Msi.cmake, which CPack's External generator runs on
# its staging folder): per machine, into Program Files\Zarno FW Updater. The
# UpgradeCode stands for the product across all its versions and builds, and
# must never change: by it a later version finds and replaces an earlier one.
find_program(ZARNO_WIXL wixl REQUIRED)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/windows/Msi.cmake")
set(CPACK_ZARNO_MSI_TITLE "${_zarno_title}")
set(CPACK_ZARNO_MSI_UPGRADE_CODE "92FBCA7F-D699-42CF-A625-975234ACB521")
set(CPACK_ZARNO_MSI_ICON "${PROJECT_SOURCE_DIR}/app/resources/MainIcon.ico")
set(CPACK_ZARNO_HELP_LINK "${ZARNO_HELP_LINK}")
set(CPACK_ZARNO_WIXL "${ZARNO_WIXL}")

# The licence page shows the programs' terms and those of what is compiled
# into them or shipped beside them; the same text is installed with the
# programs, and with it, in licences/, the texts it refers to: the LGPL 3
# and GPL 3 under which Qt is used, and Qt's notices of its third-party
# parts, made from the Qt source that was built (scripts/qt-notices.py).
set(ZARNO_DEVELOPMENT_WARNING "${_zarno_warning}")
set(ZARNO_QT_VERSION "${Qt6_VERSION}")
set(ZARNO_QT_SOURCE_ARCHIVE "${CPACK_PACKAGE_FILE_NAME}-qt-source.zip")
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/Licence.txt.in" "${PROJECT_BINARY_DIR}/Licence.txt" @ONLY
               NEWLINE_STYLE CRLF)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_BINARY_DIR}/Licence.txt")
install(FILES "${PROJECT_BINARY_DIR}/Licence.txt" DESTINATION .)
if(ZARNO_WITH_QT)
  set(_qt_source "${ZARNO_QT_WINDOWS_DIR}/source")
  if(NOT EXISTS "${ZARNO_QT_WINDOWS_DIR}/notices/Qt-third-party-notices.txt" OR NOT EXISTS "${_qt_source}/configure-options.txt")
    message(FATAL_ERROR "The Qt in ${ZARNO_QT_WINDOWS_DIR} has no source or notices kept beside it: "
                        "run scripts/build-qt-windows.sh again")
  endif()
  install(DIRECTORY "${ZARNO_QT_WINDOWS_DIR}/notices/" DESTINATION licences)

  # The Qt source that was built, a release artefact of its own beside the
  # installer and the zip: Debian's source package files as they were
  # fetched and the exact configure options. CPack makes it after the
  # packages (cmake/windows/QtSourceArchive.cmake).
  set(CPACK_ZARNO_QT_SOURCE "${_qt_source}")
  set(CPACK_ZARNO_QT_SOURCE_ARCHIVE "${ZARNO_QT_SOURCE_ARCHIVE}")
  set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/windows/QtSourceArchive.cmake")
endif()

# The portable zip's README.txt: how to run it and what an administrator
# allows in the firewall, which only the installer can do by itself.
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/Portable-README.txt.in" "${PROJECT_BINARY_DIR}/zip-only/README.txt"
               @ONLY NEWLINE_STYLE CRLF)
set(CPACK_ZARNO_ZIP_ONLY "${PROJECT_BINARY_DIR}/zip-only")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/windows/CPackPerGenerator.cmake")
