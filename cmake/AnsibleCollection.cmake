# The Ansible collection zarno.fwu (collection/ansible_collections/zarno/fwu):
# the Debian package installs it where Ansible looks untold, and the build
# makes its archive (ansible-galaxy collection build) beside the packages,
# for a controller that takes collections from archives. The archive needs
# ansible-galaxy (Debian's ansible-core, which scripts/install-deps.sh
# installs); a build without it makes none and says so. A Windows build
# carries no collection: Ansible drives the sites' Linux PCs.
set(ZARNO_COLLECTION_DIR "${PROJECT_SOURCE_DIR}/collection/ansible_collections/zarno/fwu")

# The collection's version is the product's: 2.00 is 2.0.0.
file(STRINGS "${ZARNO_COLLECTION_DIR}/galaxy.yml" _galaxy_version REGEX "^version: ")
string(REGEX REPLACE "^version: *" "" _galaxy_version "${_galaxy_version}")
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" _ "${ZARNO_PRODUCT_VERSION}")
math(EXPR _minor "${CMAKE_MATCH_2}")
set(ZARNO_COLLECTION_VERSION "${CMAKE_MATCH_1}.${_minor}.0")
if(NOT _galaxy_version STREQUAL ZARNO_COLLECTION_VERSION)
  message(FATAL_ERROR "collection/ansible_collections/zarno/fwu/galaxy.yml has version \"${_galaxy_version}\": "
                      "the product's ${ZARNO_PRODUCT_VERSION} is ${ZARNO_COLLECTION_VERSION}")
endif()

if(WIN32)
  return()
endif()

# The collection serves an Ansible controller; the updater needs no Ansible.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ansible-core")
install(DIRECTORY "${ZARNO_COLLECTION_DIR}/"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/ansible/collections/ansible_collections/zarno/fwu"
        PATTERN "__pycache__" EXCLUDE
        PATTERN "*.pyc" EXCLUDE
        PATTERN "tests/output" EXCLUDE)

find_program(ZARNO_ANSIBLE_GALAXY ansible-galaxy)
if(ZARNO_ANSIBLE_GALAXY)
  set(ZARNO_COLLECTION_ARCHIVE "${PROJECT_BINARY_DIR}/zarno-fwu-${ZARNO_COLLECTION_VERSION}.tar.gz")
  file(GLOB_RECURSE _collection_files CONFIGURE_DEPENDS "${ZARNO_COLLECTION_DIR}/*")
  list(FILTER _collection_files EXCLUDE REGEX "/__pycache__/|/tests/output/")
  add_custom_command(
    OUTPUT "${ZARNO_COLLECTION_ARCHIVE}"
    COMMAND "${ZARNO_ANSIBLE_GALAXY}" collection build --force --output-path "${PROJECT_BINARY_DIR}"
            "${ZARNO_COLLECTION_DIR}"
    DEPENDS ${_collection_files}
    COMMENT "Making the Ansible collection's archive zarno-fwu-${ZARNO_COLLECTION_VERSION}.tar.gz"
    VERBATIM)
  add_custom_target(zarno_collection_archive ALL DEPENDS "${ZARNO_COLLECTION_ARCHIVE}")
else()
  message(STATUS "Ansible collection zarno.fwu: no archive (no ansible-galaxy; apt-get install ansible-core)")
endif()
