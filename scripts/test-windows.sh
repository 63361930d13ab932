#!/usr/bin/env bash
# Builds the Windows programs, the window among them, and their tests with
# MinGW-w64 (build-windows/) and runs the tests under Wine, on loopback, with
# a Wine prefix of the build's own (build-windows/wine), made on the first
# run and kept; among them the check of the installer and the zip, which
# verifies their signatures. The window needs a Qt for Windows (DLLs):
# scripts/build-qt-windows.sh builds it once per machine into a cache
# outside the clone. The end-to-end tests take
# the Linux side (the simulator, zarno-fwu and the sample packages) from the
# Release build, build-release, which scripts/test.sh has made by then and
# this script otherwise makes as far as they need. The two builds are the
# presets "windows" and "release" of CMakePresets.json. The last line printed
# is CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib-deps.sh

install_deps --windows

jobs=$(nproc)
build="$PWD/build-windows"

ZARNO_QT_WINDOWS_DIR=$(bash scripts/build-qt-windows.sh | tail -n 1)
export ZARNO_QT_WINDOWS_DIR

cmake --preset release >/dev/null
cmake --build build-release -j "$jobs" --target zarno-device-sim zarno-fwu zarno_samples

cmake --preset windows >/dev/null
cmake --build "$build" -j "$jobs"

# One Wine server, with its background programs, serves the whole run.
source scripts/lib-wine.sh
wine_use "$build"
trap wine_stop EXIT
wine_start

cd "$build"
ctest --output-on-failure --no-label-summary -j "$jobs"
