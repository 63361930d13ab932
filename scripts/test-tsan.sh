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

# The preset "tsan" of CMakePresets.json, in the folder named here.
cmake -S "$root" --preset tsan -B "$build" >/dev/null
# Each test runs the program of its own name; CTest lists them as JSON.
mapfile -t targets < <(cd "$build" && ctest --show-only=json-v1 -L upload |
  python3 -c 'import json, sys
for test in json.load(sys.stdin)["tests"]:
    print(test["name"])')
if ((${#targets[@]} == 0)); then
  echo "No tests labelled upload were found in $build."
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1"
cd "$build"
ctest -L upload --output-on-failure -j "$(nproc)"
