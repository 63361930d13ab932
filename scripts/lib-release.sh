# Sourced by run.sh, demo.sh and test.sh, from the top of the repository: the
# Release build in build-release, and the check for a display to open a window
# on.
source scripts/lib-deps.sh

# Installs what is missing, configures build-release (the preset "release" of
# CMakePresets.json) and builds the targets named, or every program and the
# sample packages when none is named.
build_release() {
  install_deps
  cmake --preset release >/dev/null
  cmake --build build-release ${1:+--target "$@"}
}

# Stops with one line when there is no display; $1 says what was built.
require_display() {
  if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "Built $1, but this machine has no display (DISPLAY is not set): run it from a desktop session or under Xvfb."
    exit 1
  fi
}
