#!/usr/bin/env bash
# Installs what is missing, builds the updater (Release) and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib-release.sh

build_release ZarnoFWUpdater
require_display "build-release/app/ZarnoFWUpdater"
exec build-release/app/ZarnoFWUpdater
