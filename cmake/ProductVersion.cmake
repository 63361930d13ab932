# The two versions and the release date that the top CMakeLists.txt sets,
# each once, handed to whatever names them:
# - the product's version, ZARNO_PRODUCT_VERSION: the window's
#   caption and every program's --version (through ZarnoVersion.h, generated
#   here; link zarno_product_version, which the command-line programs have
#   through zarno_program), the Debian package and the AppStream release;
# - its release date, ZARNO_RELEASE_DATE (YYYY-MM-DD): the AppStream release
#   and the manual pages' headers as it stands, the Debian changelog's latest
#   entry as ZARNO_RELEASE_DATE_RFC2822 (at noon UTC: that format wants a time);
# - the program files' version record, the project's VERSION: the
#   Windows resource script's file and product version and the manifest's
#   identity. ZARNO_VERSION_RECORD_NUMBERS gives it as the script's
#   comma-separated numbers.
if(NOT ZARNO_PRODUCT_VERSION MATCHES "^[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "ZARNO_PRODUCT_VERSION must be <major>.<minor>, not \"${ZARNO_PRODUCT_VERSION}\"")
endif()
if(NOT PROJECT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "The project's VERSION is the version record of four numbers, not \"${PROJECT_VERSION}\"")
endif()
string(REPLACE "." "," ZARNO_VERSION_RECORD_NUMBERS "${PROJECT_VERSION}")

if(NOT ZARNO_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "ZARNO_RELEASE_DATE must be YYYY-MM-DD, not \"${ZARNO_RELEASE_DATE}\"")
endif()
set(_zarno_day_text "${CMAKE_MATCH_3}")  # two digits, as date -R writes it
math(EXPR _zarno_year "${CMAKE_MATCH_1}")
math(EXPR _zarno_month "1${CMAKE_MATCH_2} - 100")
math(EXPR _zarno_day "1${CMAKE_MATCH_3} - 100")
if(_zarno_month LESS 1 OR _zarno_month GREATER 12 OR _zarno_day LESS 1 OR _zarno_day GREATER 31)
  message(FATAL_ERROR "ZARNO_RELEASE_DATE \"${ZARNO_RELEASE_DATE}\" is no date")
endif()
# The day of the week by Sakamoto's method: 0 is Sunday.
set(_zarno_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR _zarno_index "${_zarno_month} - 1")
list(GET _zarno_month_offsets ${_zarno_index} _zarno_offset)
set(_zarno_y ${_zarno_year})
if(_zarno_month LESS 3)
  math(EXPR _zarno_y "${_zarno_y} - 1")
endif()
math(EXPR _zarno_weekday "(${_zarno_y} + ${_zarno_y} / 4 - ${_zarno_y} / 100 + ${_zarno_y} / 400 + ${_zarno_offset} + ${_zarno_day}) % 7")
set(_zarno_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_zarno_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _zarno_weekdays ${_zarno_weekday} _zarno_weekday_name)
list(GET _zarno_months ${_zarno_index} _zarno_month_name)
set(ZARNO_RELEASE_DATE_RFC2822
    "${_zarno_weekday_name}, ${_zarno_day_text} ${_zarno_month_name} ${_zarno_year} 12:00:00 +0000")

set(_zarno_version_dir "${PROJECT_BINARY_DIR}/product-version")
configure_file("${CMAKE_CURRENT_LIST_DIR}/ZarnoVersion.h.in" "${_zarno_version_dir}/ZarnoVersion.h" @ONLY)
add_library(zarno_product_version INTERFACE)
target_include_directories(zarno_product_version INTERFACE "${_zarno_version_dir}")
