#!/usr/bin/env bash
# Checks the Windows delivery of a configured Windows build (the folder
# given as $1, normally build-windows) under Wine, in the build's Wine
# prefix: makes the installer and the zip with CPack; runs the installer
# silently; then the installed window must start and, offscreen, neither
# end nor print for five seconds (see starts_and_stays_up);
# zarno-fwu.exe --version must answer from the install folder, the Start
# menu must have the window's entry and Apps & Features the product's
# version; the silent uninstaller must leave nothing behind. Last the zip
# must unpack with the four programs, and its window start too.
set -euo pipefail
build="$(cd "${1:?usage: UWindowsInstallCheck.sh BUILD-FOLDER}" && pwd)"
scripts="$(dirname "$0")/../../scripts"
source "$scripts/lib-wine.sh"
source "$scripts/lib-check.sh"
source "$scripts/lib-await.sh"
wine_use "$build"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gone() { [[ ! -e $1 ]]; }

(cd "$build" && cpack -G "NSIS;ZIP" -B "$work/packages" >"$work/cpack.log" 2>&1) \
  || die "cpack: $(cat "$work/cpack.log")"
installers=("$work"/packages/*-win64.exe)
zips=("$work"/packages/*-win64.zip)
[[ ${#installers[@]} -eq 1 && -f ${installers[0]} && ${#zips[@]} -eq 1 && -f ${zips[0]} ]] \
  || die "expected one installer and one zip, found: $(ls "$work/packages")"
echo "Installer: $(basename "${installers[0]}") ($(stat -c %s "${installers[0]}") bytes)"
echo "Zip: $(basename "${zips[0]}") ($(stat -c %s "${zips[0]}") bytes)"

programs=(ZarnoFWUpdater.exe zarno-fwu.exe zarno-fwu-make.exe zarno-device-sim.exe)
folder="$WINEPREFIX/drive_c/Program Files/Zarno FW Updater"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarnoFWUpdater'

# starts_and_stays_up WINDOWS-PATH: the window, offscreen, neither ends nor
# prints anything for five seconds, watched every tenth of a second (one
# that ends or complains fails at once). That proves the .exe holds all it
# needs (a missing library, or a platform plugin left out of the static Qt,
# ends it at once with a message) and that nothing in its first five seconds
# under Wine made it end or complain. It proves no more: the window gives no
# sign from outside that it is shown, so the five seconds are only a guess,
# with room, at how long a start takes, and an end after them goes unseen.
stays_up=5
ended_or_printed() { ! kill -0 "$1" 2>/dev/null || [[ -s $work/window.out ]]; }
starts_and_stays_up() {
  QT_QPA_PLATFORM=offscreen "$wine" "$1" >"$work/window.out" 2>&1 &
  local pid=$! status=0
  if await_seconds=$stays_up await ended_or_printed "$pid" && ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" || status=$?
    fail "$1 ended within $stays_up s, with status $status: $(cat "$work/window.out")"
    return
  fi
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  [[ ! -s $work/window.out ]] || fail "$1 printed: $(cat "$work/window.out")"
}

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
[[ -f $folder/Licence.txt ]] || fail "the licence is not installed"

version=$("$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $3}')
echo "Apps & Features: version $version"
[[ $version == "$(sed -n 's/^set(ZARNO_PRODUCT_VERSION "\(.*\)")$/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ]] \
  || fail "Apps & Features shows version \"$version\""

shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*/Zarno FW Updater.lnk' | head -1)
[[ -n $shortcut ]] || fail "the Start menu has no entry for the window"

answer=$("$wine" "C:\\Program Files\\Zarno FW Updater\\bin\\zarno-fwu.exe" --version 2>&1 | tr -d '\r')
echo "zarno-fwu.exe --version: $answer"
[[ $answer == "zarno-fwu (Zarno FW Updater v"*")" ]] || fail "zarno-fwu.exe --version answered \"$answer\""

echo "Starting the installed window"
starts_and_stays_up "C:\\Program Files\\Zarno FW Updater\\bin\\ZarnoFWUpdater.exe"

echo "Uninstalling silently"
# The uninstaller copies itself aside and returns at once; the removal
# follows.
"$wine" "$folder/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
await gone "$folder" || fail "the uninstaller left $(find "$folder" | head -5)"
[[ -z $(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*' | head -1) ]] \
  || fail "the uninstaller left the Start-menu entry"
if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
  fail "the uninstaller left the Apps & Features entry"
fi

echo "Unpacking the zip"
mkdir "$work/portable"
(cd "$work/portable" && cmake -E tar xf "${zips[0]}")
top="$work/portable/$(basename "${zips[0]}" .zip)"
for program in "${programs[@]}"; do
  [[ -f $top/bin/$program ]] || fail "the zip has no $program"
done
starts_and_stays_up "Z:$top/bin/ZarnoFWUpdater.exe"

checked "The installer, the uninstaller and the zip behaved."
