#!/usr/bin/env bash
# The Windows window against the Linux device simulator, on loopback: the
# simulator plays a device on 127.0.0.52 (and so connects back from there),
# the window's test (UWindowAcrossSystemsTest) takes its versions, loads a
# sample package and sends it; the simulator must judge the image good and
# stop in order on Ctrl+C.
#
# Run by CTest in the Windows build:
#   UWindowAcrossSystems.sh SIMULATOR SAMPLE RUNNER... TEST
# SIMULATOR: the Linux zarno-device-sim; SAMPLE: a Zarno Main sample
# package; RUNNER: the command that runs a Windows program; TEST: the
# window's test program.
set -euo pipefail
export LC_ALL=C.UTF-8
simulator=$1 sample=$2
shift 2

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

await() {
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

"$simulator" --address 127.0.0.52 --main 2.1.0 --cop 12 --udp-port 0 --ftp-port 0 \
  --store "$work/store" --ready-file "$work/ready" >"$work/out" 2>&1 &
pid=$!
await grep -q '^ftp ' "$work/ready" || fail "the simulator did not start: $(cat "$work/out")"

# Wine shows the Linux file system as drive Z:.
ZARNO_E2E_ADDRESS=127.0.0.52 \
ZARNO_E2E_UDP_PORT=$(sed -n 's/^udp //p' "$work/ready") \
ZARNO_E2E_FTP_PORT=$(sed -n 's/^ftp //p' "$work/ready") \
ZARNO_E2E_STORE="Z:$work/store" \
ZARNO_E2E_PACKAGE="Z:$sample" \
  "$@" || fail "the window's test"

await grep -q '^zarno.bin: ' "$work/out" || fail "the simulator reported no upload"
kill -INT "$pid"
status=0
wait "$pid" || status=$?
pid=
cat "$work/out"
[[ $status == 0 ]] || fail "the simulator ended with status $status"
grep -qx 'zarno.bin: [0-9]* bytes, good' "$work/out" || fail "the simulator did not find the image good"
echo "The window updated the Linux device."
