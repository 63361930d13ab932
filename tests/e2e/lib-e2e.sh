# What the end-to-end scripts share, sourced by them: a work folder removed
# at the end with every simulator they started, die, await, and
# start_simulator.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib-check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib-await.sh"

work=$(mktemp -d)
simulators=()
cleanup() {
  for pid in "${simulators[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_simulator NAME COMMAND...: starts a simulator on free ports, with a
# store in $work/NAME, and waits until it listens; sets pid (the simulator's
# own, so that Ctrl+C reaches it), udp and ftp.
start_simulator() {
  local name=$1
  shift
  "$@" --udp-port 0 --ftp-port 0 --store "$work/$name" --ready-file "$work/$name.ready" \
    >"$work/$name.out" 2>&1 &
  pid=$!
  simulators+=("$pid")
  # The file names the UDP port first, then the FTP port.
  await grep -q '^ftp ' "$work/$name.ready" 2>/dev/null || die "$name did not start: $(cat "$work/$name.out")"
  udp=$(sed -n 's/^udp //p' "$work/$name.ready")
  ftp=$(sed -n 's/^ftp //p' "$work/$name.ready")
}
