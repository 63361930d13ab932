#!/usr/bin/env bash
# Runs a program of the Windows build in the folder BUILD under Wine, with
# the set-up of lib-wine.sh, finding the build's Qt and runtime DLLs; CTest's
# emulator in that build (cmake/MinGW-w64.toolchain.cmake):
#   wine-run.sh BUILD PROGRAM ARGUMENT...
# It becomes Wine itself, so that a signal sent to it reaches the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib-wine.sh"
wine_use "${1:?usage: wine-run.sh BUILD PROGRAM ARGUMENT...}"
wine_use_build_dlls "$1"
shift
exec "$wine" "$@"
