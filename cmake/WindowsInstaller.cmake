# The Windows delivery, made by CPack on the build machine: an installer
# (NSIS; makensis from Debian's nsis package) and a portable zip of the same
# programs. The installer puts the window and the three command-line
# programs under Program Files, adds a Start-menu entry for the window and
# an entry in Apps & Features with the product's version, and leaves an
# uninstaller that removes all of it. A build with the development settings
# says so in the files' names and in the installer's texts: it matches no
# real device and must never go to a site.
set(CPACK_GENERATOR NSIS ZIP)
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
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n!define MUI_STARTMENUPAGE_DEFAULTFOLDER \\\"${_zarno_title}\\\"")
set(CPACK_NSIS_PACKAGE_NAME "${_zarno_title} ${ZARNO_PRODUCT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "${_zarno_title}")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/app/resources/MainIcon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/app/resources/MainIcon.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\ZarnoFWUpdater.exe")
# The Start-menu entry: the window, under the product's name.
set(CPACK_PACKAGE_EXECUTABLES ZarnoFWUpdater "Zarno FW Updater")

# The licence page shows the programs' terms and those of what is compiled
# into them; the same text is installed beside the programs.
set(ZARNO_DEVELOPMENT_WARNING "${_zarno_warning}")
set(ZARNO_QT_VERSION "${Qt6_VERSION}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/Licence.txt.in" "${PROJECT_BINARY_DIR}/Licence.txt" @ONLY
               NEWLINE_STYLE CRLF)
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_BINARY_DIR}/Licence.txt")
install(FILES "${PROJECT_BINARY_DIR}/Licence.txt" DESTINATION .)
