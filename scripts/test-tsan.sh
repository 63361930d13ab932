#!/usr/bin/env bash
# Builds the tests labelled "upload" (the worker, its hand-overs, the FTP
# client, the window's Send and the command-line updater's uploads) with
# ThreadSanitizer in a build of their own (build-tsan under the folder given
# as $1, else the repository root) and runs them. Which tests those are comes
# from their labels, so a new upload test joins by its label alone. Any race
# report fails the run; the only suppressions are for Qt's own uninstrumented
# libraries (tests/tsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root}/build-tsan"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZARNO_SANITIZE=thread -DZARNO_BUILD_BENCH=OFF >/dev/null
# Each test runs the program of its own name.
mapfile -t targets < <(cd "$build" && ctest -N -L upload | sed -n 's/^ *Test *#[0-9]*: \([A-Za-z0-9_]*\)$/\1/p')
if ((${#targets[@]} == 0)); then
  echo "No tests labelled upload were found in $build."
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1"
cd "$build"
ctest -L upload --output-on-failure
