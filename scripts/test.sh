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

# On a new machine the Qt for Windows is the longest build of the run (about
# half an hour on two cores). It builds from here on in the background, at the
# lowest priority, so that it takes only what the Linux builds and tests
# leave idle: configuring, linking, tests that wait on the network or a
# timer. In a session of its own, so that a run that stops early stops it
# too; its failure fails the run, with its output shown. With the Qt in its
# cache it ends at once.
qt_log=$(mktemp)
# Where the kernel shares the processor between sessions rather than
# processes (autogroup), a session of its own would get an equal share
# whatever its processes' niceness: the new session gives itself the lowest
# priority too, from inside, once it is its own (written from here, the
# write could come before the setsid and lower this run's session instead).
setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 bash scripts/build-qt-windows.sh' \
  >"$qt_log" 2>&1 &
qt_build=$!
trap 'kill -- -"$qt_build" 2>/dev/null || true; rm -f "$qt_log"' EXIT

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

qt_status=0
wait "$qt_build" || qt_status=$?
cat "$qt_log"  # what it printed, as it would have in the foreground
if ((qt_status != 0)); then
  echo "Building the Qt for Windows failed (scripts/build-qt-windows.sh, exit status $qt_status)."
  exit 1
fi
bash scripts/test-windows.sh
