#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, so that the fuzzer builds too), makes the
# Debian package in the Release build (build-release), runs the upload tests
# once more under ThreadSanitizer, then runs every test, the package's
# installation among them; then builds for Windows and runs those tests under
# Wine (scripts/test-windows.sh). The last line printed is CTest's summary of
# the Windows run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib-release.sh

install_deps --windows  # all that the run needs, test-windows.sh's too
build_release package

jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# build-test, with the fuzz targets and the benchmarks; its tests check the
# package of build-release too.
cmake --preset sanitizers -DZARNO_PACKAGE_BUILD_DIR="$PWD/build-release" >/dev/null
cmake --build build-test -j "$jobs"

bash scripts/test-tsan.sh "$PWD"

(cd build-test && ctest --output-on-failure --no-label-summary -j "$jobs")

bash scripts/test-windows.sh
