# Reads the build-time settings file (ZARNO_SETTINGS_FILE) and generates
# ZarnoBuildSettings.h in the build folder. A value of the wrong form stops
# the configuration with a message that names the setting, never its value.
#
# File format: one "NAME = value" per line; "#" starts a comment line.
#   FTP_USER      1 to 64 characters of A-Z, a-z, 0-9 and . _ @ + -
#   FTP_PASSWORD  exactly 4 decimal digits
#   PACKAGE_KEY   64 hexadecimal digits (32 bytes)
#   PACKAGE_IV    32 hexadecimal digits (16 bytes)

if(NOT EXISTS "${ZARNO_SETTINGS_FILE}")
  message(FATAL_ERROR "Build settings: file not found: ${ZARNO_SETTINGS_FILE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ZARNO_SETTINGS_FILE}")

file(STRINGS "${ZARNO_SETTINGS_FILE}" _zarno_lines)
foreach(_name FTP_USER FTP_PASSWORD PACKAGE_KEY PACKAGE_IV)
  unset(_zarno_${_name})
endforeach()
foreach(_line IN LISTS _zarno_lines)
  if(_line MATCHES "^[ \t]*(#.*)?$")
    continue()
  endif()
  if(NOT _line MATCHES "^[ \t]*([A-Z_]+)[ \t]*=[ \t]*(.*[^ \t])[ \t]*$")
    message(FATAL_ERROR "Build settings: a line of ${ZARNO_SETTINGS_FILE} is not of the form NAME = value")
  endif()
  set(_name "${CMAKE_MATCH_1}")
  set(_value "${CMAKE_MATCH_2}")
  if(NOT _name MATCHES "^(FTP_USER|FTP_PASSWORD|PACKAGE_KEY|PACKAGE_IV)$")
    message(FATAL_ERROR "Build settings: unknown setting ${_name} in ${ZARNO_SETTINGS_FILE}")
  endif()
  set(_zarno_${_name} "${_value}")
endforeach()

function(_zarno_require name pattern form)
  if(NOT DEFINED _zarno_${name})
    message(FATAL_ERROR "Build settings: ${name} is missing from ${ZARNO_SETTINGS_FILE}")
  endif()
  if(NOT _zarno_${name} MATCHES "${pattern}")
    message(FATAL_ERROR "Build settings: ${name} must be ${form} (value not shown)")
  endif()
endfunction()
_zarno_require(FTP_USER "^[A-Za-z0-9._@+-]+$" "1 to 64 characters of A-Z, a-z, 0-9 and . _ @ + -")
string(LENGTH "${_zarno_FTP_USER}" _len)
if(_len GREATER 64)
  message(FATAL_ERROR "Build settings: FTP_USER must be at most 64 characters (value not shown)")
endif()
_zarno_require(FTP_PASSWORD "^[0-9][0-9][0-9][0-9]$" "exactly 4 decimal digits")
_zarno_require(PACKAGE_KEY "^[0-9A-Fa-f]+$" "64 hexadecimal digits (32 bytes)")
_zarno_require(PACKAGE_IV "^[0-9A-Fa-f]+$" "32 hexadecimal digits (16 bytes)")
string(LENGTH "${_zarno_PACKAGE_KEY}" _len)
if(NOT _len EQUAL 64)
  message(FATAL_ERROR "Build settings: PACKAGE_KEY must be 64 hexadecimal digits (32 bytes) (value not shown)")
endif()
string(LENGTH "${_zarno_PACKAGE_IV}" _len)
if(NOT _len EQUAL 32)
  message(FATAL_ERROR "Build settings: PACKAGE_IV must be 32 hexadecimal digits (16 bytes) (value not shown)")
endif()

function(_zarno_hex_to_initializer hex out)
  string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, " _list "${hex}")
  string(REGEX REPLACE ", $" "" _list "${_list}")
  set(${out} "${_list}" PARENT_SCOPE)
endfunction()
_zarno_hex_to_initializer("${_zarno_PACKAGE_KEY}" ZARNO_PACKAGE_KEY_BYTES)
_zarno_hex_to_initializer("${_zarno_PACKAGE_IV}" ZARNO_PACKAGE_IV_BYTES)
set(ZARNO_FTP_USER "${_zarno_FTP_USER}")
set(ZARNO_FTP_PASSWORD "${_zarno_FTP_PASSWORD}")

set(ZARNO_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/ZarnoBuildSettings.h.in"
               "${ZARNO_GENERATED_DIR}/ZarnoBuildSettings.h" @ONLY)
unset(ZARNO_PACKAGE_KEY_BYTES)
unset(ZARNO_PACKAGE_IV_BYTES)
unset(ZARNO_FTP_PASSWORD)

# Whether the build uses the repository's development settings, which match
# no real device.
file(REAL_PATH "${ZARNO_SETTINGS_FILE}" _zarno_settings)
file(REAL_PATH "${PROJECT_SOURCE_DIR}/config/development-only.settings" _zarno_development_settings)
if(_zarno_settings STREQUAL _zarno_development_settings)
  set(ZARNO_DEVELOPMENT_SETTINGS ON)
else()
  set(ZARNO_DEVELOPMENT_SETTINGS OFF)
endif()

add_library(zarno_build_settings INTERFACE)
target_include_directories(zarno_build_settings INTERFACE "${ZARNO_GENERATED_DIR}")
