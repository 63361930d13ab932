#!/usr/bin/env bash
# Installs what is missing, builds the updater and the command-line programs
# (Release, in build-release) and opens the updater.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib-release.sh

build_release
require_display "build-release/app/ZarnoFWUpdater and the command-line programs"
exec build-release/app/ZarnoFWUpdater
