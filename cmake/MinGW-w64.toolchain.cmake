# Toolchain for 64-bit Windows programs built on Debian with MinGW-w64
# (package g++-mingw-w64-x86-64-posix). The posix thread model is the one
# whose runtime has std::thread. Which programs link the runtime statically
# is the project's to say (CMakeLists.txt).
#
#   cmake --preset windows   (CMakePresets.json)
#
# Where Wine is installed, the build's programs run under it: CTest runs the
# tests through scripts/wine-run.sh, with the Wine set-up of
# scripts/lib-wine.sh and a Wine prefix of the build's own (the folder
# "wine").
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_zarno_mingw x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${_zarno_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_zarno_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_zarno_mingw}-windres)

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_zarno_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The window needs a Qt for Windows: the one (DLLs) that
# scripts/build-qt-windows.sh builds, found in ZARNO_QT_WINDOWS_DIR. Its
# build tools (moc, rcc, uic) are the build machine's own, from Debian's
# qt6-base-dev-tools of the same version.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZARNO_QT_WINDOWS_DIR)
if(ZARNO_QT_WINDOWS_DIR)
  list(APPEND CMAKE_FIND_ROOT_PATH "${ZARNO_QT_WINDOWS_DIR}")
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  set(Qt6HostInfo_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo)
endif()

# Where Debian's wine64 package has put Wine (out of PATH).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR AND EXISTS /usr/lib/wine/wine64)
  get_filename_component(_zarno_scripts "${CMAKE_CURRENT_LIST_DIR}/../scripts" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash "${_zarno_scripts}/wine-run.sh" "${CMAKE_BINARY_DIR}")
endif()
