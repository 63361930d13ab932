# What the end-to-end scripts share, sourced by them: a work folder removed
# at the end with every simulator they started, die, await, ended, and
# start_simulator.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib-check.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib-simulator.sh"

work=$(mktemp -d)
simulators=()
cleanup() {
  local simulator
  # Quietly: the shell reports each job it reaps that a signal ended, on
  # the standard error of the wait that reaps it.
  for simulator in "${simulators[@]}"; do
    { kill -KILL "$simulator" && wait "$simulator"; } 2>/dev/null || true
  done
  { wait; } 2>/dev/null || true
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
  simulator_ready "$work/$name.ready" "$pid" || die "$name did not start: $(cat "$work/$name.out")"
}
