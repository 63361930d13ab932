#!/usr/bin/env bash
# Takes docs/window-windows.png: the window of the Windows build
# (build-windows, made by scripts/test-windows.sh) as Wine shows it through
# Qt's Windows platform, on a virtual display (Xvfb) with a Wine desktop of
# its own, which draws the window's frame as Windows does.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib-deps.sh
install_deps xvfb xauth wine64 >&2

build="$PWD/build-windows"
cmake --build "$build" --target zarno-screenshot

source scripts/lib-wine.sh
wine_use "$build"
wine_use_build_dlls "$build"
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$wine" explorer /desktop=ZarnoShot,800x600 \
  "$build/app/tools/zarno-screenshot.exe" "Z:$PWD/docs/window-windows.png"
echo "docs/window-windows.png"
