#!/usr/bin/env bash
# Checks the Windows delivery of a configured Windows build (the folder
# given as $1, normally build-windows) under Wine, in the build's Wine
# prefix: makes the installer and the zip with CPack; runs the installer
# silently; then the installed window must start and stay up (offscreen),
# zarno-fwu.exe --version must answer from the install folder, the Start
# menu must have the window's entry and Apps & Features the product's
# version; the silent uninstaller must leave nothing behind. Last the zip
# must unpack with the four programs, and its window start too.
set -euo pipefail
build="$(cd "${1:?usage: check-windows-install.sh BUILD-FOLDER}" && pwd)"

export WINEPREFIX="$build/wine" WINEDEBUG=-all LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64
win() { "$wine" "$@"; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

source "$(dirname "$0")/lib-await.sh"
gone() { [[ ! -e $1 ]]; }

(cd "$build" && cpack -G "NSIS;ZIP" -B "$work/packages" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; exit 1; }
installers=("$work"/packages/*-win64.exe)
zips=("$work"/packages/*-win64.zip)
[[ ${#installers[@]} -eq 1 && -f ${installers[0]} && ${#zips[@]} -eq 1 && -f ${zips[0]} ]] \
  || { echo "expected one installer and one zip, found: $(ls "$work/packages")"; exit 1; }
echo "Installer: $(basename "${installers[0]}") ($(stat -c %s "${installers[0]}") bytes)"
echo "Zip: $(basename "${zips[0]}") ($(stat -c %s "${zips[0]}") bytes)"

programs=(ZarnoFWUpdater.exe zarno-fwu.exe zarno-fwu-make.exe zarno-device-sim.exe)
folder="$WINEPREFIX/drive_c/Program Files/Zarno FW Updater"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarnoFWUpdater'

# starts_and_stays_up WINDOWS-PATH: the window, offscreen, still runs after
# five seconds and has printed nothing.
starts_and_stays_up() {
  QT_QPA_PLATFORM=offscreen "$wine" "$1" >"$work/window.out" 2>&1 &
  local pid=$!
  sleep 5
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    [[ ! -s $work/window.out ]] || fail "$1 printed: $(cat "$work/window.out")"
  else
    wait "$pid" && status=0 || status=$?
    fail "$1 ended at once with status $status: $(cat "$work/window.out")"
  fi
}

# A run cut short may have left an installation behind.
if [[ -e $folder/Uninstall.exe ]]; then
  win "$folder/Uninstall.exe" /S >/dev/null 2>&1 || true
  await gone "$folder" || rm -rf "$folder"
fi

echo "Installing silently"
win "${installers[0]}" /S >/dev/null 2>&1 || fail "the installer failed"
for program in "${programs[@]}"; do
  [[ -f $folder/bin/$program ]] || fail "$program is not installed"
done
[[ -f $folder/Licence.txt ]] || fail "the licence is not installed"

version=$(win reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $3}')
echo "Apps & Features: version $version"
[[ $version == "$(sed -n 's/^set(ZARNO_PRODUCT_VERSION "\(.*\)")$/\1/p' "$(dirname "$0")/../CMakeLists.txt")" ]] \
  || fail "Apps & Features shows version \"$version\""

shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*/Zarno FW Updater.lnk' | head -1)
[[ -n $shortcut ]] || fail "the Start menu has no entry for the window"

answer=$(win "C:\\Program Files\\Zarno FW Updater\\bin\\zarno-fwu.exe" --version 2>&1 | tr -d '\r')
echo "zarno-fwu.exe --version: $answer"
[[ $answer == "zarno-fwu (Zarno FW Updater v"*")" ]] || fail "zarno-fwu.exe --version answered \"$answer\""

echo "Starting the installed window"
starts_and_stays_up "C:\\Program Files\\Zarno FW Updater\\bin\\ZarnoFWUpdater.exe"

echo "Uninstalling silently"
# The uninstaller copies itself aside and returns at once; the removal
# follows.
win "$folder/Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
await gone "$folder" || fail "the uninstaller left $(find "$folder" | head -5)"
[[ -z $(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*' | head -1) ]] \
  || fail "the uninstaller left the Start-menu entry"
if win reg query "$uninstall_key" >/dev/null 2>&1; then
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

((failed == 0)) && echo "The installer, the uninstaller and the zip behaved."
exit "$failed"
