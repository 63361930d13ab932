#!/usr/bin/env bash
# Installs what is missing, builds the updater (Release) and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARNO_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target ZarnoFWUpdater

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Built build-release/app/ZarnoFWUpdater, but this machine has no display (DISPLAY is not set): run it from a desktop session or under Xvfb."
  exit 1
fi
exec build-release/app/ZarnoFWUpdater
