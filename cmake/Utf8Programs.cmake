# On Windows, the programs of the build read their command line, and the C
# runtime its narrow file names, as UTF-8, as the rest of the code reads every
# string: a manifest that asks Windows (10, version 1903 on) for the UTF-8
# code page is linked into each executable that has no resource script of
# its own. Called once every folder has been added, it finds the executables
# itself: a new folder's programs get the manifest with nothing to do.
set(_zarno_utf8_rc "${CMAKE_CURRENT_LIST_DIR}/windows/Utf8.rc")

function(zarno_programs_use_utf8 directory)
  get_property(_targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_sources ${_target} SOURCES)
    if(_type STREQUAL "EXECUTABLE" AND NOT _sources MATCHES "\\.rc(;|$)")
      target_sources(${_target} PRIVATE "${_zarno_utf8_rc}")
    endif()
  endforeach()
  get_property(_folders DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(_folder IN LISTS _folders)
    zarno_programs_use_utf8("${_folder}")
  endforeach()
endfunction()
