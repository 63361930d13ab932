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
# From the build's test (tests/install/CMakeLists.txt), in the environment:
#   ZARNO_NETSH_STAND_IN  a stand-in for netsh.exe that keeps the rules in a
#                         file (Wine has no firewall), put in the system's
#                         place for the install and the uninstall
#   ZARNO_QT_WINDOWS_DIR  the build's Qt, whose offscreen platform the
#                         window is started on (the delivery has only the
#                         Windows one, and Wine here has no display)
#   ZARNO_SIGNING_ROOT    the development certificate, when the build made
#                         one: its signer must say "development build, not
#                         for sites"
#   ZARNO_PRODUCT_VERSION the version Apps & Features must show
set -euo pipefail
build="$(cd "${1:?usage: UWindowsInstallCheck.sh BUILD-FOLDER}" && pwd)"
scripts="$(dirname "$0")/../../scripts"
source "$scripts/lib-wine.sh"
source "$scripts/lib-check.sh"
source "$scripts/lib-window.sh"
wine_use "$build"

work="$(mktemp -d)"
netsh="$WINEPREFIX/drive_c/windows/system32/netsh.exe"
restore_netsh() { [[ ! -e $work/netsh.exe ]] || cp "$work/netsh.exe" "$netsh"; }
trap 'restore_netsh; rm -rf "$work"' EXIT
gone() { [[ ! -e $1 ]]; }
: "${ZARNO_NETSH_STAND_IN:?}" "${ZARNO_QT_WINDOWS_DIR:?}" "${ZARNO_PRODUCT_VERSION:?}"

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

# signed FILE...: each file's signature verifies, and a development build's
# signer says what it is.
signed() {
  local file answer root=()
  [[ -e ${ZARNO_SIGNING_ROOT:-} ]] && root=(-CAfile "$ZARNO_SIGNING_ROOT")
  for file in "$@"; do
    if ! answer=$(osslsigncode verify "${root[@]}" -in "$file" 2>&1); then
      fail "$(basename "$file") has no signature that verifies: $(echo "$answer" | grep -m3 -iE 'error|fail|no signature')"
    elif [[ ${#root[@]} -gt 0 && $answer != *"Subject: /CN=Zarno FW Updater development build, not for sites"* ]]; then
      fail "$(basename "$file") is signed by: $(echo "$answer" | grep -m1 'Subject:')"
    fi
  done
}
signed "${installers[0]}"

# What the window needs beside it, and nothing else: Qt's DLLs, its one
# platform plug-in and the C++ runtime they share.
expected_bin="Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll ZarnoFWUpdater.exe libgcc_s_seh-1.dll libstdc++-6.dll \
libwinpthread-1.dll platforms/qwindows.dll zarno-device-sim.exe zarno-fwu-make.exe zarno-fwu.exe "
expected_licences="GPL-3.0-only.txt LGPL-3.0-only.txt Qt-third-party-notices.txt "
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' '); }
# delivered FOLDER: the programs, the DLLs and the licences are all there.
delivered() {
  [[ $(listing "$1/bin") == "$expected_bin" ]] || fail "$1/bin holds: $(listing "$1/bin")"
  [[ -f $1/Licence.txt ]] || fail "$1 has no Licence.txt"
  [[ $(listing "$1/licences") == "$expected_licences" ]] || fail "$1/licences holds: $(listing "$1/licences")"
  grep -q "$(basename "${sources[0]}")" "$1/Licence.txt" || fail "Licence.txt does not name the Qt source archive"
  local dlls
  dlls=$(x86_64-w64-mingw32-objdump -p "$1/bin/ZarnoFWUpdater.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
  [[ $dlls == *Qt6Widgets.dll* && $dlls == *Qt6Core.dll* ]] || fail "the window does not use Qt's DLLs: $dlls"
  for program in zarno-fwu.exe zarno-fwu-make.exe zarno-device-sim.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$1/bin/$program" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
    [[ $dlls != *Qt6* && $dlls != *libstdc++* && $dlls != *libwinpthread* ]] || fail "$program needs $dlls"
  done
  local binaries
  mapfile -t binaries < <(find "$1" -type f \( -name '*.exe' -o -name '*.dll' \))
  signed "${binaries[@]}"
}

programs=(ZarnoFWUpdater.exe zarno-fwu.exe zarno-fwu-make.exe zarno-device-sim.exe)
folder="$WINEPREFIX/drive_c/Program Files/Zarno FW Updater"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarnoFWUpdater'

# The firewall as the stand-in keeps it, with a rule of another program
# that the installer and the uninstaller must leave alone.
rules="$work/rules.txt"
other_rule=$'name=Another program\tdir=in\taction=allow\tprotocol=TCP\tprogram=C:\\Other\\other.exe'
echo "$other_rule" >"$rules"
cp "$netsh" "$work/netsh.exe"
cp "$ZARNO_NETSH_STAND_IN" "$netsh"
export ZARNO_NETSH_RULES="Z:$rules" WINEDLLOVERRIDES="netsh.exe=n"
rule_for() {
  printf 'name=%s\tdir=in\taction=allow\tprotocol=TCP\tprogram=C:\\Program Files\\Zarno FW Updater\\bin\\%s\tprofile=domain,private\tenable=yes\t' "$1" "$2"
}

# The window is started offscreen: Qt finds that platform in plugins/.
mkdir -p "$work/plugins/platforms"
cp "$ZARNO_QT_WINDOWS_DIR/plugins/platforms/qoffscreen.dll" "$work/plugins/platforms/"

# window_offscreen_stays_up WINDOWS-PATH: the window, on that platform,
# stays up; a missing DLL would end it at once.
window_offscreen_stays_up() {
  QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="Z:$work/plugins" window_stays_up "$1" "$wine" "$1"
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
delivered "$folder"

echo "Firewall rules after the install:"
sed 's/^/  /' "$rules"
for rule in "Zarno FW Updater:ZarnoFWUpdater.exe" "Zarno FW Updater (zarno-fwu):zarno-fwu.exe"; do
  grep -qF "$(rule_for "${rule%%:*}" "${rule#*:}")" "$rules" || fail "no firewall rule \"${rule%%:*}\" for ${rule#*:}"
done
[[ $(wc -l <"$rules") -eq 3 ]] || fail "expected the two rules beside the other program's"

version=$("$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '/DisplayVersion/ {print $3}')
echo "Apps & Features: version $version"
[[ $version == "$ZARNO_PRODUCT_VERSION" ]] || fail "Apps & Features shows version \"$version\""

shortcut=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*/Zarno FW Updater.lnk' | head -1)
[[ -n $shortcut ]] || fail "the Start menu has no entry for the window"

answer=$("$wine" "C:\\Program Files\\Zarno FW Updater\\bin\\zarno-fwu.exe" --version 2>&1 | tr -d '\r')
echo "zarno-fwu.exe --version: $answer"
[[ $answer == "zarno-fwu (Zarno FW Updater v"*")" ]] || fail "zarno-fwu.exe --version answered \"$answer\""

echo "Starting the installed window"
window_offscreen_stays_up "C:\\Program Files\\Zarno FW Updater\\bin\\ZarnoFWUpdater.exe"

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
window_offscreen_stays_up "Z:$top/bin/ZarnoFWUpdater.exe"

checked "The installer, the uninstaller and the zip behaved."
