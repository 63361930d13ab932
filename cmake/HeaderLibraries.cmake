# The header-only libraries: standalone Asio (as the interface library
# zarno_asio), CLI11 (CLI11::CLI11) and nlohmann-json
# (nlohmann_json::nlohmann_json).
#
# A cross build takes the headers of Debian's libasio-dev, libcli11-dev and
# nlohmann-json3-dev, which serve every target. The cross compiler must not
# search the rest of the build machine's /usr/include (its C library's
# headers would shadow the target's), so it gets a folder of its own in the
# build that holds links to these headers alone.
if(CMAKE_CROSSCOMPILING)
  set(_zarno_headers "${CMAKE_BINARY_DIR}/host-headers")
  file(MAKE_DIRECTORY "${_zarno_headers}")
  foreach(_entry asio.hpp asio CLI nlohmann)
    if(NOT EXISTS "/usr/include/${_entry}")
      message(FATAL_ERROR "/usr/include/${_entry} is missing: scripts/install-deps.sh installs it")
    endif()
    file(CREATE_LINK "/usr/include/${_entry}" "${_zarno_headers}/${_entry}" SYMBOLIC)
  endforeach()
  set(ASIO_INCLUDE_DIR "${_zarno_headers}")
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${_zarno_headers}")
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_zarno_headers}")
else()
  find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
endif()

add_library(zarno_asio INTERFACE)
target_include_directories(zarno_asio SYSTEM INTERFACE "${ASIO_INCLUDE_DIR}")
target_compile_definitions(zarno_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(zarno_asio INTERFACE Threads::Threads)
if(WIN32)
  # Windows 10 and later; Winsock and the address helpers.
  target_compile_definitions(zarno_asio INTERFACE _WIN32_WINNT=0x0A00)
  target_link_libraries(zarno_asio INTERFACE ws2_32 mswsock iphlpapi)
endif()
