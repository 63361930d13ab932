#!/usr/bin/env bash
# Builds the upload tests with ThreadSanitizer in a build of their own
# (build-tsan under the folder given as $1, else the repository root) and runs
# them. Any race report fails the run; the only suppressions are for Qt's own
# uninstrumented libraries (tests/tsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root}/build-tsan"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DZARNO_SANITIZE=thread -DZARNO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target \
  test_upload_client test_upload_rules test_upload_worker test_upload_real_server test_app_send

export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1"
cd "$build"
ctest -L upload --output-on-failure
