#!/bin/bash
# zarno-fwu's scan and versions on a network that loses datagrams: in a
# network namespace of its own, nftables drops a share of the UDP datagrams
# at random as they come in (so each way of an exchange loses that share),
# twenty simulated devices listen on addresses of 127.31.7.0/26, and each run
# scans the range and asks the twenty for their versions. Each run says how
# many devices were found and read, and in how long; the check fails when
# more than MAX_MISSED devices of all runs' scans and versions together were
# left unread. It needs root (a namespace, nftables); without, it skips and
# says why (status 77).
#
# UScanUnderLoss.sh FWU SIMULATOR PERCENT RUNS MAX_MISSED
set -u
fwu=$1 simulator=$2 percent=$3 runs=$4 max_missed=$5

skip() {
  echo "SKIPPED: $*"
  exit 77
}

if [[ -z ${ZARNO_IN_LOSS_NAMESPACE:-} ]]; then
  ((EUID == 0)) || skip "a network namespace of its own and nftables need root"
  command -v nft >/dev/null || skip "nft is not installed (Debian package nftables)"
  command -v ip >/dev/null || skip "ip is not installed (Debian package iproute2)"
  why=$(unshare -n true 2>&1) || skip "the system makes no network namespace (unshare -n): $why"
  ZARNO_IN_LOSS_NAMESPACE=1 exec unshare -n bash "$0" "$@"
fi

# The work folder, the simulators' list and their cleanup of the end-to-end
# scripts.
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/lib-e2e.sh"

ip link set lo up || die "lo does not come up in the namespace"
rules="table inet loss {
  chain in {
    type filter hook input priority 0;
    meta l4proto udp numgen random mod 100 < $percent drop
  }
}"
why=$(nft -f - <<<"$rules" 2>&1) || skip "nftables takes no rule in the namespace: $why"

# The devices on every third address from 127.31.7.2 on, all on the same
# ports, as a rack of devices is.
devices=()
for device in $(seq 0 19); do
  devices+=("127.31.7.$((2 + 3 * device))")
done
for address in "${devices[@]}"; do
  "$simulator" --address "$address" --udp-port 17000 --ftp-port 2121 --store "$work/$address" \
    --ready-file "$work/$address.ready" >"$work/$address.out" 2>&1 &
  simulators+=("$!")
done
for index in "${!devices[@]}"; do
  simulator_ready "$work/${devices[$index]}.ready" "${simulators[$index]}" ||
    die "the simulator on ${devices[$index]} did not start: $(cat "$work/${devices[$index]}.out")"
done

now() { date +%s.%N; }
seconds() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.2f", to - from }'; }
# read_devices OUTPUT: how many of the devices the JSON lines of OUTPUT
# found with their versions.
read_devices() {
  local address count=0
  for address in "${devices[@]}"; do
    grep -q "^{\"host\":\"$address\",\"step\":\"versions\",\"outcome\":\"done\"" "$1" && count=$((count + 1))
  done
  echo "$count"
}

missed=0
for run in $(seq "$runs"); do
  start=$(now)
  "$fwu" scan 127.31.7.0/26 --udp-port 17000 --json >"$work/scan.json" 2>"$work/scan.err"
  scan_seconds=$(seconds "$start" "$(now)")
  scanned=$(read_devices "$work/scan.json")
  listed=$(grep -c '"host"' "$work/scan.json")

  start=$(now)
  "$fwu" versions "${devices[@]}" --udp-port 17000 --json >"$work/versions.json" 2>"$work/versions.err"
  versions_seconds=$(seconds "$start" "$(now)")
  read=$(read_devices "$work/versions.json")

  echo "run $run at $percent % loss: scan found $listed, read $scanned of 20 in $scan_seconds s;" \
       "versions read $read of 20 in $versions_seconds s"
  missed=$((missed + 40 - scanned - read))
done

((missed <= max_missed)) ||
  fail "$missed devices left unread by the scans and versions of $runs runs at $percent % loss (at most $max_missed)"
checked "$missed devices left unread in $runs runs at $percent % loss (at most $max_missed)."
