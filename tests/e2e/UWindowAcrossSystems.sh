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

source "$(dirname "$0")/lib-e2e.sh"

start_simulator linux-device "$simulator" --address 127.0.0.52 --main 2.1.0 --cop 12

# Wine shows the Linux file system as drive Z:.
ZARNO_E2E_ADDRESS=127.0.0.52 \
ZARNO_E2E_UDP_PORT=$udp \
ZARNO_E2E_FTP_PORT=$ftp \
ZARNO_E2E_STORE="Z:$work/linux-device" \
ZARNO_E2E_PACKAGE="Z:$sample" \
  "$@" || die "the window's test"

out="$work/linux-device.out"
await grep -q '^zarno.bin: ' "$out" || die "the simulator reported no upload"
kill -INT "$pid"
status=0
wait "$pid" || status=$?
cat "$out"
[[ $status == 0 ]] || die "the simulator ended with status $status"
grep -qx 'zarno.bin: [0-9]* bytes, good' "$out" || die "the simulator did not find the image good"
echo "The window updated the Linux device."
