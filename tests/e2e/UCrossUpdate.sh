#!/usr/bin/env bash
# Updates a simulated device end to end across the two systems, on loopback:
#  1. the Windows package maker makes a package, under a name beyond ASCII,
#     and both systems' zarno-fwu inspect pass it;
#  2. the Windows zarno-fwu updates the Linux device simulator, which plays a
#     device on 127.0.0.52 and so connects back from there;
#  3. the Linux zarno-fwu updates the Windows device simulator. (That one stays
#     on 127.0.0.1: Wine binds a UDP socket asked for another loopback address
#     to every address, and it answers from 127.0.0.1.)
# Each simulator must judge the image good and store the payload, and stop
# in order on Ctrl+C (SIGINT; under Wine a console's Ctrl+C event).
#
# Run by CTest in the Windows build:
#   UCrossUpdate.sh RUNNER...   RUNNER: the command that runs a Windows program
# with these programs in the environment:
#   ZARNO_WIN_MAKE ZARNO_WIN_FWU ZARNO_WIN_SIM
#   ZARNO_LINUX_FWU ZARNO_LINUX_SIM
set -euo pipefail
export LC_ALL=C.UTF-8
runner=("$@")
windows() { "${runner[@]}" "$@"; }

source "$(dirname "$0")/lib-e2e.sh"

# fwu SIDE ARGUMENT...: zarno-fwu of SIDE (windows or linux), its output with
# Unix line ends.
fwu() {
  local side=$1
  shift
  if [[ $side == windows ]]; then
    windows "$ZARNO_WIN_FWU" "$@" | tr -d '\r'
  else
    "$ZARNO_LINUX_FWU" "$@"
  fi
}

# update_device SIDE ADDRESS UDP_PORT FTP_PORT PACKAGE: zarno-fwu of SIDE
# takes the versions, then loads the package and sends it.
update_device() {
  local side=$1 address=$2 udp=$3 ftp=$4 package=$5 output
  output=$(fwu "$side" versions --udp-port "$udp" "$address") || die "$side zarno-fwu versions: $output"
  echo "$output"
  grep -qxF "$address: main firmware 2.1.0, co-processor 12" <<<"$output" || die "$side: no versions"
  output=$(fwu "$side" send --ftp-port "$ftp" "$package" "$address") || die "$side zarno-fwu send: $output"
  echo "$output"
  grep -qF ': Zarno Main, version "e2e 1.0",' <<<"$output" || die "$side: the package was not loaded"
  grep -q "^$address: done, " <<<"$output" || die "$side: the device was not updated"
}

# stop_simulator NAME: Ctrl+C, then its report: one good upload, then "Stopped.".
stop_simulator() {
  local name=$1 status=0
  await grep -q '^zarno.bin: ' "$work/$name.out" || die "$name reported no upload"
  kill -INT "$pid"
  wait "$pid" || status=$?
  tr -d '\r' <"$work/$name.out" | tail -n 2 >"$work/$name.report"
  cat "$work/$name.report"
  [[ $status == 0 ]] || die "$name ended with status $status"
  diff <(printf 'zarno.bin: %d bytes, good\nStopped.\n' $((size + 8))) "$work/$name.report" >/dev/null ||
    die "$name reported otherwise"
  cmp -n "$size" "$payload" "$work/$name/zarno.bin" || die "$name stored another image"
}

folder="$work/Prüfstand Ω"
mkdir -p "$folder"
payload="$folder/image.bin"
package="$folder/zarno main ü.fwu"
for i in $(seq 100); do printf 'Image of the end-to-end test, line %d.\n' "$i"; done >"$payload"
size=$(stat -c %s "$payload")

echo "1. The Windows package maker makes a package, and both sides inspect it"
windows "$ZARNO_WIN_MAKE" "$payload" 0 0 "e2e 1.0" "$package" || die "zarno-fwu-make.exe"
for side in windows linux; do
  report=$(fwu "$side" inspect "$package") || die "$side zarno-fwu inspect: $report"
  grep -qxF 'Verdict:       loads as Zarno Main' <<<"$report" || die "$side inspected otherwise: $report"
done

echo "2. The Windows zarno-fwu updates the Linux device simulator"
start_simulator linux-device "$ZARNO_LINUX_SIM" --address 127.0.0.52
update_device windows 127.0.0.52 "$udp" "$ftp" "$package"
stop_simulator linux-device

echo "3. The Linux zarno-fwu updates the Windows device simulator"
start_simulator windows-device "${runner[@]}" "$ZARNO_WIN_SIM"
update_device linux 127.0.0.1 "$udp" "$ftp" "$package"
stop_simulator windows-device

echo "The device was updated both ways."
