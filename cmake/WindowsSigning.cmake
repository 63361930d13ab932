# Authenticode signatures for everything the Windows delivery runs: each .exe
# and .dll that the build installs (the four programs, Qt's DLLs, its plug-in
# and the C++ runtime beside the window), the installer and the uninstaller
# it writes, and the MSI. Signed with Debian's osslsigncode, SHA-256.
#
# The certificate and its key come from a PKCS#12 file, ZARNO_SIGNING_FILE,
# and its password from a file of its own, ZARNO_SIGNING_PASSWORD_FILE (one
# line); both live outside the repository with the production settings, and
# the password is never on a command line or in a log. A build for sites
# (production settings) must name them. A development build without them
# signs with a certificate it makes for itself (openssl, in the build folder),
# whose subject says "development build, not for sites": Windows trusts it
# nowhere, and it tells whoever looks at a file's signature what the file is.
# ZARNO_SIGNING_TIMESTAMP_URL, when set, adds a timestamp from that server, so
# that a signature stays valid after the certificate expires.
#
# Included once every folder has been added: the stripping and signing of
# the installed files is the last install step.
set(ZARNO_SIGNING_FILE "" CACHE FILEPATH "PKCS#12 file with the code-signing certificate and key (Windows)")
set(ZARNO_SIGNING_PASSWORD_FILE "" CACHE FILEPATH "File holding the password of ZARNO_SIGNING_FILE")
set(ZARNO_SIGNING_TIMESTAMP_URL "" CACHE STRING "Time-stamping server for the signatures; empty: none")

find_program(ZARNO_OSSLSIGNCODE osslsigncode REQUIRED)
set(_signing "${PROJECT_BINARY_DIR}/signing")
set(ZARNO_DEVELOPMENT_SIGNER "development build, not for sites")

if(ZARNO_SIGNING_FILE)
  if(NOT EXISTS "${ZARNO_SIGNING_FILE}" OR NOT EXISTS "${ZARNO_SIGNING_PASSWORD_FILE}")
    message(FATAL_ERROR "Signing: ZARNO_SIGNING_FILE and ZARNO_SIGNING_PASSWORD_FILE must both name existing files")
  endif()
  set(_certificate "${ZARNO_SIGNING_FILE}")
  set(_password "${ZARNO_SIGNING_PASSWORD_FILE}")
elseif(ZARNO_DEVELOPMENT_SETTINGS)
  set(_certificate "${_signing}/development.p12")
  set(_password "${_signing}/development.password")
  if(NOT EXISTS "${_certificate}")
    find_program(ZARNO_OPENSSL openssl REQUIRED)
    file(MAKE_DIRECTORY "${_signing}")
    execute_process(COMMAND "${ZARNO_OPENSSL}" rand -hex 16 OUTPUT_FILE "${_password}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
      COMMAND "${ZARNO_OPENSSL}" req -x509 -newkey rsa:3072 -nodes -days 3650 -keyout "${_signing}/development.key"
              -out "${_signing}/development.pem" -subj "/CN=Zarno FW Updater ${ZARNO_DEVELOPMENT_SIGNER}"
              -addext "extendedKeyUsage=codeSigning"
      OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
      COMMAND "${ZARNO_OPENSSL}" pkcs12 -export -in "${_signing}/development.pem" -inkey "${_signing}/development.key"
              -out "${_certificate}" -passout "file:${_password}"
      COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE "${_signing}/development.key")
  endif()
else()
  message(FATAL_ERROR "Signing: a build with production settings signs its Windows programs for sites; "
                      "set ZARNO_SIGNING_FILE (PKCS#12) and ZARNO_SIGNING_PASSWORD_FILE (see docs/windows.md)")
endif()

# sign.sh FILE: signs FILE in place. Used by the install step below, by
# the installer's build (NSIS's !finalize and !uninstfinalize) and by the
# MSI's (cmake/windows/Msi.cmake).
set(ZARNO_SIGN_SCRIPT "${_signing}/sign.sh")
set(ZARNO_SIGN_CERTIFICATE "${_certificate}")
set(ZARNO_SIGN_PASSWORD "${_password}")
set(ZARNO_SIGN_TOOL "${ZARNO_OSSLSIGNCODE}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/windows/sign.sh.in" "${ZARNO_SIGN_SCRIPT}" @ONLY)
set(CPACK_ZARNO_SIGN_SCRIPT "${ZARNO_SIGN_SCRIPT}")

# The last install step: each installed .exe and .dll loses its symbols (the
# compiler's runtime DLLs come with all of theirs, libstdc++-6.dll 24 MB of
# them), then gets its signature, which covers the file as it ships.
install(CODE "
  file(GLOB_RECURSE _zarno_binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.exe\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
  foreach(_zarno_binary IN LISTS _zarno_binaries)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${_zarno_binary}\" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND bash \"${ZARNO_SIGN_SCRIPT}\" \"\${_zarno_binary}\" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
")
string(APPEND CPACK_NSIS_DEFINES
       "\n!finalize 'bash \\\"${ZARNO_SIGN_SCRIPT}\\\" \\\"%1\\\"'\n!uninstfinalize 'bash \\\"${ZARNO_SIGN_SCRIPT}\\\" \\\"%1\\\"'")
