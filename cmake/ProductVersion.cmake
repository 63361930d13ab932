# The two versions that the top CMakeLists.txt sets, each once, handed to
# whatever names them:
# - the product's version, ZARNO_PRODUCT_VERSION: the window's
#   caption and every program's --version (through ZarnoVersion.h, generated
#   here; link zarno_product_version, which the command-line programs have
#   through zarno_console), the Debian package and the AppStream release;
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

set(_zarno_version_dir "${PROJECT_BINARY_DIR}/product-version")
configure_file("${CMAKE_CURRENT_LIST_DIR}/ZarnoVersion.h.in" "${_zarno_version_dir}/ZarnoVersion.h" @ONLY)
add_library(zarno_product_version INTERFACE)
target_include_directories(zarno_product_version INTERFACE "${_zarno_version_dir}")
