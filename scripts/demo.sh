#!/usr/bin/env bash
# Tries the whole road of an update on this PC, without a device: builds the
# updater, the device simulator and the sample packages (Release), starts the
# simulator on 127.0.0.1 in the background (UDP port 7000, FTP port 21, which
# needs root), opens the updater in the folder of the samples, and stops the
# simulator when the updater closes. The simulator prints a line per upload.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib-release.sh
source scripts/lib-simulator.sh

build_release
require_display "the updater, the device simulator and the sample packages in build-release"

build="$PWD/build-release"
ready="$build/demo-device.ready"
rm -f "$ready"
"$build/simulator/zarno-device-sim" --address 127.0.0.1 --store "$build/demo-device" --ready-file "$ready" &
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true; wait "$simulator" 2>/dev/null || true; rm -f "$ready"' EXIT
trap 'exit 130' INT TERM

# A simulator that cannot have its ports has said why and ended.
if ! simulator_ready "$ready" "$simulator"; then
  if ended "$simulator"; then
    wait "$simulator" && exit 1 || exit $?
  fi
  echo "The device simulator did not start within a minute."
  exit 1
fi

echo "Type 127.0.0.1 into the four Zarno Host IP boxes; \"Load FW Binary\" opens in $build/samples."
cd "$build/samples"
"$build/app/ZarnoFWUpdater"
