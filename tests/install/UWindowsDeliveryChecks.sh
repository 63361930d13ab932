# What the checks of the Windows delivery share (UWindowsInstallCheck.sh of
# the installer and the zip, UWindowsMsiCheck.sh of the MSI), sourced by
# them once they have set, besides lib-wine.sh and lib-check.sh:
#   work     their scratch folder
#   sources  the Qt source archive that CPack made beside the packages
# and in the environment, from the build's test:
#   ZARNO_NETSH_STAND_IN  a stand-in for netsh.exe that keeps the rules in a
#                         file (Wine has no firewall)
#   ZARNO_QT_WINDOWS_DIR  the build's Qt, whose offscreen platform the
#                         window is started on (the delivery has only the
#                         Windows one, and Wine here has no display)
#   ZARNO_SIGNING_ROOT    the development certificate, when the build made
#                         one: its signer must say "development build, not
#                         for sites"
#   ZARNO_PRODUCT_VERSION the version Apps & Features must show
: "${ZARNO_NETSH_STAND_IN:?}" "${ZARNO_QT_WINDOWS_DIR:?}" "${ZARNO_PRODUCT_VERSION:?}"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib-window.sh"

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

# The firewall as the stand-in keeps it, with a rule of another program
# that the installers and the uninstalls must leave alone; the stand-in
# takes netsh.exe's place in the prefix (restore_netsh puts it back).
rules="$work/rules.txt"
other_rule=$'name=Another program\tdir=in\taction=allow\tprotocol=TCP\tprogram=C:\\Other\\other.exe'
netsh="$WINEPREFIX/drive_c/windows/system32/netsh.exe"
use_netsh_stand_in() {
  echo "$other_rule" >"$rules"
  cp "$netsh" "$work/netsh.exe"
  cp "$ZARNO_NETSH_STAND_IN" "$netsh"
  export ZARNO_NETSH_RULES="Z:$rules" WINEDLLOVERRIDES="netsh.exe=n"
}
restore_netsh() { [[ ! -e $work/netsh.exe ]] || cp "$work/netsh.exe" "$netsh"; }
rule_for() {
  printf 'name=%s\tdir=in\taction=allow\tprotocol=TCP\tprogram=C:\\Program Files\\Zarno FW Updater\\bin\\%s\tprofile=domain,private\tenable=yes\t' "$1" "$2"
}
# has_the_two_rules WHEN: the firewall has the other program's rule and the
# two of the window and zarno-fwu.exe, each once.
has_the_two_rules() {
  local rule
  for rule in "Zarno FW Updater:ZarnoFWUpdater.exe" "Zarno FW Updater (zarno-fwu):zarno-fwu.exe"; do
    grep -qF "$(rule_for "${rule%%:*}" "${rule#*:}")" "$rules" || fail "$1: no firewall rule \"${rule%%:*}\" for ${rule#*:}"
  done
  [[ $(wc -l <"$rules") -eq 3 && $(head -1 "$rules") == "$other_rule" ]] \
    || fail "$1: expected the two rules beside the other program's, found: $(cat "$rules")"
}

# The window is started offscreen: Qt finds that platform in plugins/.
mkdir -p "$work/plugins/platforms"
cp "$ZARNO_QT_WINDOWS_DIR/plugins/platforms/qoffscreen.dll" "$work/plugins/platforms/"

# starts_and_stays_up WINDOWS-PATH: the window, offscreen, stays up
# (window_stays_up); a missing DLL would end it at once.
starts_and_stays_up() {
  QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="Z:$work/plugins" window_stays_up "$1" "$wine" "$1"
}
