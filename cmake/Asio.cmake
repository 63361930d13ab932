# Standalone Asio, header-only, as the interface library zarno_asio.
#
# A cross build takes the headers of Debian's libasio-dev, which serve every
# target. The cross compiler must not search the rest of the build machine's
# /usr/include (its C library's headers would shadow the target's), so it
# gets a folder of its own in the build that holds links to Asio alone.
if(CMAKE_CROSSCOMPILING)
  find_path(ZARNO_HOST_ASIO_DIR asio.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(ASIO_INCLUDE_DIR "${CMAKE_BINARY_DIR}/asio-include")
  file(MAKE_DIRECTORY "${ASIO_INCLUDE_DIR}")
  file(CREATE_LINK "${ZARNO_HOST_ASIO_DIR}/asio.hpp" "${ASIO_INCLUDE_DIR}/asio.hpp" SYMBOLIC)
  file(CREATE_LINK "${ZARNO_HOST_ASIO_DIR}/asio" "${ASIO_INCLUDE_DIR}/asio" SYMBOLIC)
else()
  find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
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
