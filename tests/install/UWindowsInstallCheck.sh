#!/usr/bin/env bash
# Checks the Windows delivery of a configured Windows build (the folder
# given as $1, normally build-windows) under Wine, in the build's Wine
# prefix: makes the installer, the zip and the Qt source archive with CPack;
# runs the installer silently; then the installed window must start on its
# Qt DLLs and, offscreen, stay up (window_stays_up of
# scripts/lib-window.sh); zarno-fwu.exe --version must answer from the install
# folder, the Start menu must have the window's entry, Apps & Features the
# product's version, and the firewall the two rules for the window and
# zarno-fwu.exe; the silent uninstaller must leave nothing behind, and of
# the firewall's rules only those it did not add. Last the zip must unpack
# with the programs and its README.txt, and its window start too. Every
# .exe and .dll, the installer and the uninstaller must carry a signature
# that osslsigncode verifies.
#
# From the build's test (tests/install/CMakeLists.txt), with the environment
# that UWindowsDeliveryChecks.sh describes.
set -euo pipefail
build="$(cd "${1:?usage: UWindowsInstallCheck.sh BUILD-FOLDER}" && pwd)"
scripts="$(dirname "$0")/../../scripts"
source "$scripts/lib-wine.sh"
source "$scripts/lib-check.sh"
wine_use "$build"

work="$(mktemp -d)"
source "$(dirname "$0")/UWindowsDeliveryChecks.sh"
trap 'restore_netsh; rm -rf "$work"' EXIT
gone() { [[ ! -e $1 ]]; }

(cd "$build" && cpack -G "NSIS;ZIP" -B "$work/packages" >"$work/cpack.log" 2>&1) \
  || die "cpack: $(cat "$work/cpack.log")"
installers=("$work"/packages/*-win64.exe)
zips=("$work"/packages/*-win64.zip)
sources=("$work"/packages/*-win64-qt-source.zip)
[[ ${#installers[@]} -eq 1 && -f ${installers[0]} && ${#zips[@]} -eq 1 && -f ${zips[0]} \
   && ${#sources[@]} -eq 1 && -f ${sources[0]} ]] \
  || die "expected an installer, a zip and the Qt source, found: $(ls "$work/packages")"
echo "Installer: $(basename "${installers[0]}") ($(stat -c %s "${installers[0]}") bytes)"
echo "Zip: $(basename "${zips[0]}") ($(stat -c %s "${zips[0]}") bytes)"
echo "Qt source: $(basename "${sources[0]}") ($(stat -c %s "${sources[0]}") bytes)"

# The Qt source: Debian's source package as fetched, and the options.
source_files=$(cmake -E tar tf "${sources[0]}" | sort | tr '\n' ' ')
[[ $source_files =~ ^configure-options.txt\ qt6-base_[^\ ]+\.debian\.tar\.xz\ qt6-base_[^\ ]+\.dsc\ qt6-base_[^\ ]+\.orig\.tar\.xz\ $ ]] \
  || fail "the Qt source archive holds: $source_files"

signed "${installers[0]}"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarnoFWUpdater'
use_netsh_stand_in

# A run cut short may have left an installation behind.
if [[ -e $folder/Uninstall.exe ]]; then
  "$wine" "$folder/Uninstall.exe" /S >/dev/null 2>&1 || true
  await gone "$folder" || rm -rf "$folder"
fi

echo "Installing silently"
"$wine" "${installers[0]}" /S >/dev/null 2>&1 || fail "the installer failed"
for program in "${programs[@]}"; do
  [[ -f $folder/bin/$program ]] || fail "$program is not installed"
done
delivered "$folder"

echo "Firewall rules after the install:"
sed 's/^/  /' "$rules"
has_the_two_rules "after the install"

version=$("$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $3}')
echo "Apps & Features: version $version"
[[ $version == "$ZARNO_PRODUCT_VERSION" ]] || fail "Apps & Features shows version \"$version\""

shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*/Zarno FW Updater.lnk' | head -1)
[[ -n $shortcut ]] || fail "the Start menu has no entry for the window"

answer=$("$wine" "C:\\Program Files\\Zarno FW Updater\\bin\\zarno-fwu.exe" --version 2>&1 | tr -d '\r')
echo "zarno-fwu.exe --version: $answer"
[[ $answer == "zarno-fwu (Zarno FW Updater v"*")" ]] || fail "zarno-fwu.exe --version answered \"$answer\""

echo "Starting the installed window"
starts_and_stays_up "C:\\Program Files\\Zarno FW Updater\\bin\\ZarnoFWUpdater.exe"

echo "Uninstalling silently"
# The uninstaller copies itself aside and returns at once; the removal
# follows, in an order of its own: the checks below wait for all of it.
"$wine" "$folder/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
start_menu_entry() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*' | head -1; }
uninstalled() {
  gone "$folder" && [[ -z $(start_menu_entry) && $(cat "$rules") == "$other_rule" ]] \
    && ! "$wine" reg query "$uninstall_key" >/dev/null 2>&1
}
await uninstalled || true  # each part that is left is named below
gone "$folder" || fail "the uninstaller left $(find "$folder" | head -5)"
[[ -z $(start_menu_entry) ]] || fail "the uninstaller left the Start-menu entry"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "the uninstaller left the Apps & Features entry"
fi
[[ $(cat "$rules") == "$other_rule" ]] || fail "after the uninstall the firewall has: $(cat "$rules")"
restore_netsh

echo "Unpacking the zip"
mkdir "$work/portable"
(cd "$work/portable" && cmake -E tar xf "${zips[0]}")
top="$work/portable/$(basename "${zips[0]}" .zip)"
delivered "$top"
grep -q 'netsh advfirewall firewall add rule' "$top/README.txt" || fail "the zip's README.txt does not say what to allow"
starts_and_stays_up "Z:$top/bin/ZarnoFWUpdater.exe"

checked "The installer, the uninstaller and the zip behaved."
