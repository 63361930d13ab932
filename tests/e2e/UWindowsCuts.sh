#!/usr/bin/env bash
# The Windows zarno-fwu cut mid-send, seen from the Linux device simulator,
# which tells on its own socket whether the data connection ended with a
# reset or in order. The device (on 127.0.0.53) had an image before, and
# stalls each upload after its first 64 KiB, so that every cut surely comes
# while the program still writes:
#  1. Ctrl+C (under Wine, the console's Ctrl+C event);
#  2. the transfer time-out (500 ms);
#  3. a kill of the Windows process: the system closes its sockets.
# Each time the device must report the image incomplete because the data
# connection was reset, keep the image it had and keep nothing aside; and the
# program must end, saying why where it still can.
#
# Run by CTest in the Windows build:
#   UWindowsCuts.sh RUNNER...   RUNNER: the command that runs a Windows program
# with these programs in the environment:
#   ZARNO_WIN_MAKE ZARNO_WIN_FWU ZARNO_LINUX_SIM
set -euo pipefail
export LC_ALL=C.UTF-8
runner=("$@")

source "$(dirname "$0")/lib-e2e.sh"

address=127.0.0.53
stall=65536
payload="$work/image.bin"
package="$work/big.fwu"
previous="$work/previous.bin"
head -c $((16 * 1024 * 1024)) /dev/urandom >"$payload" # far more than the system's buffers hold
printf 'the image the device had\n' >"$previous"
"${runner[@]}" "$ZARNO_WIN_MAKE" "$payload" 0 0 "cut 1.0" "$package" >/dev/null || die "zarno-fwu-make"

start_simulator device "$ZARNO_LINUX_SIM" --address "$address" --stall-after "$stall"
cp "$previous" "$work/device/zarno.bin"

# lines PATTERN: how many lines of the simulator's report match.
lines() { tr -d '\r' <"$work/device.out" | grep -c -- "$1" || true; }
# more_lines PATTERN COUNT: whether more than COUNT lines match by now.
more_lines() { (($(lines "$1") > $2)); }
stalled=': stalled after '
reported='^zarno\.bin: [0-9][0-9]* bytes, '  # a verdict, not the stall's line

# cut_upload NAME HOW [OPTION...]: sends the package with the Windows zarno-fwu,
# with the options, waits until the device stalls, cuts the upload HOW
# (interrupt, kill, or timeout: nothing, the program's own time-out strikes)
# and checks what the device saw. Sets said: the program's output.
cut_upload() {
  local name=$1 how=$2
  shift 2
  local stalls verdicts fwu status=0 verdict
  stalls=$(lines "$stalled")
  verdicts=$(lines "$reported")
  # Started directly, not through a function, so that its process id is the
  # program's own and the signal reaches it.
  "${runner[@]}" "$ZARNO_WIN_FWU" send --ftp-port "$ftp" "$@" "$package" "$address" >"$work/$name.fwu" 2>&1 &
  fwu=$!
  await more_lines "$stalled" "$stalls" || die "$name: the device never stalled: $(cat "$work/$name.fwu")"
  case $how in
  interrupt) kill -INT "$fwu" ;;
  kill) kill -KILL "$fwu" ;;
  timeout) ;;
  esac
  await more_lines "$reported" "$verdicts" ||
    die "$name: the device reported no end of the upload: $(cat "$work/device.out")"
  await ended "$fwu" || die "$name: the program still runs"
  wait "$fwu" || status=$?
  said=$(tr -d '\r' <"$work/$name.fwu")
  ((status != 0)) || fail "$name: the program ended with status 0"
  verdict=$(tr -d '\r' <"$work/device.out" | grep "$reported" | tail -n 1)
  echo "$name: the program ended with status $status; the device: $verdict"
  [[ $verdict == *" bytes, incomplete: the data connection was reset; not kept" ]] ||
    fail "$name: the device saw no reset: $verdict"
  local bytes=${verdict#zarno.bin: }
  bytes=${bytes%% *}
  ((bytes >= stall && bytes < $(stat -c %s "$payload"))) || fail "$name: the device took $bytes bytes"
  cmp -s "$previous" "$work/device/zarno.bin" || fail "$name: the device's image was replaced"
  [[ ! -e $work/device/zarno.bin.bad ]] || fail "$name: the cut image was kept aside"
}

echo "1. Ctrl+C"
cut_upload interrupt interrupt
grep -qxF "$address: cancelled at upload" <<<"$said" || fail "Ctrl+C: the program said otherwise: $said"

echo "2. The transfer time-out"
cut_upload timeout timeout --transfer-timeout-ms 500
grep -qxE "$address: failed at upload: The transfer broke off after [0-9]+ of [0-9]+ bytes: .* \(The FTP server took no image data for 500 ms\)" <<<"$said" ||
  fail "time-out: the program said otherwise: $said"

echo "3. A kill of the Windows process"
cut_upload kill kill

checked "Every cut ended with a reset, and the device kept its image."
