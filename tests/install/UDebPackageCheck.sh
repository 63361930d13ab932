#!/usr/bin/env bash
# Checks the Debian package of a configured build (the folder given as $1,
# normally build-release): makes it, runs lintian on it (no error, and no
# warning that the package does not override with its reason), checks that
# its dependencies can be had on this machine, installs it into a throw-away
# root with dpkg, starts every program it installs, validates its desktop
# entry and AppStream metainfo, checks the Ansible collection it installs,
# and removes it again, after which nothing of it may be left.
set -euo pipefail
build="$(cd "${1:?usage: UDebPackageCheck.sh BUILD-FOLDER}" && pwd)"
source "$(dirname "$0")/../../scripts/lib-check.sh"
source "$(dirname "$0")/../../scripts/lib-window.sh"

cmake --build "$build" --target package >/dev/null
debs=("$build"/zarno-fw-updater_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || die "expected one package in $build, found: ${debs[*]}"
deb="${debs[0]}"
echo "Package: $(basename "$deb")"

# lintian honours the overrides the package ships, each with its reason.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"

# Its dependencies, derived from the programs' libraries, are to be had here.
apt-get install --simulate -qq "$deb" >/dev/null

root="$(mktemp -d)"
# The runtime folder a desktop session gives, without which Qt complains.
runtime="$(mktemp -d)"
trap 'rm -rf "$root" "$runtime"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg=(dpkg "--root=$root" --log=/dev/null --force-depends --force-script-chrootless)
"${dpkg[@]}" --install "$deb" >/dev/null 2>&1

programs=()
for program in "$root"/usr/bin/*; do programs+=("$(basename "$program")"); done
echo "Programs: ${programs[*]}"
[[ " ${programs[*]} " == *" ZarnoFWUpdater "* ]] || fail "the updater is not installed"
for program in "${programs[@]}"; do
  [[ -f "$root/usr/share/man/man1/$program.1.gz" ]] || fail "$program has no manual page"
  if [[ "$program" == ZarnoFWUpdater ]]; then
    # The window takes no command line: it starts and keeps running until it
    # is closed (here on the offscreen platform).
    XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen window_stays_up "$program" "$root/usr/bin/$program"
    continue
  fi
  "$root/usr/bin/$program" --help >/dev/null || fail "$program --help"
  "$root/usr/bin/$program" --version >/dev/null || fail "$program --version"
done

doc="$root/usr/share/doc/zarno-fw-updater"
[[ -f "$doc/copyright" ]] || fail "no copyright file"
[[ -f "$doc/changelog.gz" ]] || fail "no changelog"

for desktop in "$root"/usr/share/applications/*.desktop; do
  desktop-file-validate "$desktop" || fail "desktop entry $(basename "$desktop")"
done
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo $(basename "$metainfo")"
done
for size in 16x16 32x32 48x48 64x64; do
  [[ -f "$root/usr/share/icons/hicolor/$size/apps/zarnofwupdater.png" ]] || fail "no $size icon"
done

# The collection zarno.fwu, whole, where Ansible looks untold.
collections=/usr/share/ansible/collections
defaults="$(cd / && env -u ANSIBLE_CONFIG -u ANSIBLE_COLLECTIONS_PATH -u ANSIBLE_COLLECTIONS_PATHS ansible-config dump)"
grep -q "^COLLECTIONS_PATHS(default) = .*'$collections'" <<<"$defaults" ||
  fail "Ansible does not look in $collections unless told"
bash "$(dirname "$0")/../collection/UCollectionInstallCheck.sh" "$root$collections" \
  "$(dirname "$0")/../../collection/ansible_collections/zarno/fwu" || fail "the Ansible collection"

"${dpkg[@]}" --remove zarno-fw-updater >/dev/null
left="$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' -not -path './var/lib/dpkg*')"
[[ -z "$left" ]] || fail "left behind after removal: $left"

checked "The package installs, starts, validates and removes cleanly."
