# The device simulator as a script starts it, sourced by demo.sh and the
# end-to-end tests (with lib-await.sh): its ready file, read in this one
# place.
source "$(dirname "${BASH_SOURCE[0]}")/lib-await.sh"

# simulator_ready READY PID: waits until the simulator PID, started with
# --ready-file READY, listens on both of its ports, and sets udp and ftp to
# them. Returns 1 as soon as the simulator ends without (it has said why),
# or after a minute.
simulator_ready() {
  await ready_or_ended "$1" "$2" || return 1
  # The simulator writes the file whole, naming the UDP port first, then
  # the FTP port.
  grep -q '^ftp ' "$1" 2>/dev/null || return 1
  udp=$(sed -n 's/^udp //p' "$1")
  ftp=$(sed -n 's/^ftp //p' "$1")
}

# ready_or_ended READY PID: whether READY names both ports, or PID has ended.
ready_or_ended() {
  grep -q '^ftp ' "$1" 2>/dev/null || ended "$2"
}
