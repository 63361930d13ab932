#!/usr/bin/env bash
# Builds the Windows programs, the window among them, and their tests with
# MinGW-w64 (build-windows/) and runs the tests under Wine, on loopback, with
# a Wine prefix of the build's own (build-windows/wine), made on the first
# run and kept; among them the check of the installer and the zip. The
# window needs a static Qt for Windows: scripts/build-qt-windows.sh builds it
# once per machine into a cache outside the clone. The end-to-end tests take
# the Linux side from a small Linux build of the same sources without Qt
# (build-windows/linux). The two builds are the presets "windows" and
# "windows-linux" of CMakePresets.json. The last line printed is CTest's
# summary.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh g++-mingw-w64-x86-64-posix wine64 googletest nsis

jobs=$(nproc)
build="$PWD/build-windows"

ZARNO_QT_WINDOWS_DIR=$(bash scripts/build-qt-windows.sh | tail -n 1)
export ZARNO_QT_WINDOWS_DIR

cmake --preset windows-linux >/dev/null
cmake --build "$build/linux" -j "$jobs" --target zarno-device-sim zarno-fwu zarno_samples

cmake --preset windows >/dev/null
cmake --build "$build" -j "$jobs"

# Debian's wine64 keeps its programs out of PATH. One Wine server, with its
# background programs, serves the whole run. They are started here, apart
# from CTest: a background program that a test started would keep that
# test's output open, and CTest would wait for it. The server ends with the
# run, or at the latest 30 s after the last program that used it.
export WINEPREFIX="$build/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
"$wineserver" -k >/dev/null 2>&1 || true  # one left by a run that was cut short
if [[ ! -e $WINEPREFIX/system.reg ]]; then
  echo "Setting up the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
"$wineserver" -p30 >/dev/null 2>&1
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" wineboot >/dev/null 2>&1

cd "$build"
ctest --output-on-failure --no-label-summary -j "$jobs"
