# Read by CPack for each package it makes: the zip alone has the portable
# copy's README.txt.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_INSTALLED_DIRECTORIES "${CPACK_ZARNO_ZIP_ONLY};.")
endif()
