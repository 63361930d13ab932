#!/usr/bin/env bash
# Checks the MSI of a configured Windows build (the folder given as $1,
# normally build-windows) with Wine's own msiexec, in a Wine prefix of its
# own, made afresh (the installer's check keeps the build's): makes the MSI
# with CPack, and from the same tree an MSI of a lower version that holds one
# file more; then, each silently (/qn):
# - installs the MSI: the files where they belong, each .exe and .dll signed,
#   the two firewall rules with their program paths, one product in Apps &
#   Features with the name, version, publisher and help link, installed for
#   the machine, the Start-menu entry; the installed window starts;
# - installs the lower version over it: refused (1603), for the reason the
#   package states, and the installed product stays;
# - repairs it: the rules are still there once each;
# - uninstalls it: no file, no entry and of the rules only the other
#   program's are left;
# - installs the lower version, then the MSI over it: one product, of this
#   version, with this version's files (the lower one's file more is gone)
#   and the rules once each.
# The MSI's signature must verify. msiinfo (msitools) reads the packages'
# tables: Wine's msiexec neither shows nor logs the refusal's message.
#
# From the build's test (tests/install/CMakeLists.txt), with the environment
# that UWindowsDeliveryChecks.sh describes.
set -euo pipefail
build="$(cd "${1:?usage: UWindowsMsiCheck.sh BUILD-FOLDER}" && pwd)"
scripts="$(dirname "$0")/../../scripts"
source "$scripts/lib-wine.sh"
source "$scripts/lib-check.sh"
source "$scripts/lib-await.sh"

work="$(mktemp -d)"
wine_use "$work"
source "$(dirname "$0")/UWindowsDeliveryChecks.sh"
trap 'wine_stop; rm -rf "$work"' EXIT

# The lower version: the minor one less, or the major one less with .99.
major=${ZARNO_PRODUCT_VERSION%%.*} minor=${ZARNO_PRODUCT_VERSION#*.}
if ((10#$minor > 0)); then
  lower_version=$(printf '%s.%0*d' "$major" "${#minor}" "$((10#$minor - 1))")
else
  lower_version="$((major - 1)).99"
fi
mkdir -p "$work/lower-only/bin"
echo "Only in version $lower_version" >"$work/lower-only/bin/lower-version-only.txt"

# package FOLDER [CPACK-OPTION...]: makes the MSI in FOLDER.
package() {
  local folder=$1
  shift
  (cd "$build" && cpack -G External -B "$folder" "$@" >"$folder.log" 2>&1) || die "cpack: $(cat "$folder.log")"
}
package "$work/packages"
package "$work/lower" -D "CPACK_PACKAGE_VERSION=$lower_version" \
  -D "CPACK_PACKAGE_FILE_NAME=ZarnoFWUpdater-$lower_version-win64" \
  -D "CPACK_INSTALLED_DIRECTORIES=$work/lower-only;."
msis=("$work"/packages/*-win64.msi)
sources=("$work"/packages/*-win64-qt-source.zip)
lower="$work/lower/ZarnoFWUpdater-$lower_version-win64.msi"
[[ ${#msis[@]} -eq 1 && -f ${msis[0]} && -f ${sources[0]} && -f $lower ]] \
  || die "expected an MSI and the Qt source, found: $(ls "$work/packages"); and $(ls "$work/lower")"
msi=${msis[0]}
echo "MSI: $(basename "$msi") ($(stat -c %s "$msi") bytes)"
signed "$msi"

# property MSI NAME: the value of the property NAME in the package MSI.
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
product_code=$(property "$msi" ProductCode)
lower_code=$(property "$lower" ProductCode)
[[ $(property "$msi" ALLUSERS) == 1 ]] || fail "the MSI does not install for the machine (ALLUSERS)"
[[ $(property "$msi" UpgradeCode) == "$(property "$lower" UpgradeCode)" && $product_code != "$lower_code" ]] \
  || fail "the two versions have the product codes $product_code and $lower_code and differing UpgradeCodes"
refusal=$(msiinfo export "$lower" LaunchCondition | tr -d '\r' | awk -F '\t' '$1 == "NOT ZARNO_LATER_INSTALLED" { print $2 }')
[[ $refusal == "A later version of [ProductName] is already installed"* ]] \
  || fail "the MSI refuses a later version's place with \"$refusal\""

echo "Setting up a Wine prefix of the check's own"
wine_start
use_netsh_stand_in

# msiexec ARGUMENT...: Wine's msiexec, silent, logging to msiexec.log; its
# status, of which Wine passes on the lowest 8 bits.
msiexec_status=0
msiexec() {
  msiexec_status=0
  "$wine" msiexec "$@" /qn /l*v "Z:$work/msiexec.log" >/dev/null 2>&1 || msiexec_status=$?
}
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# products: the products in Apps & Features whose name begins with the
# product's: their code, version, publisher and help link, one product a line.
products() {
  "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' | awk '
    function flush() { if (ours) print key, version, publisher, help }
    /^HKEY_/ { flush(); n = split($0, parts, "\\"); key = parts[n]; ours = 0; version = publisher = help = "" }
    $1 == "DisplayName" && index($0, "Zarno FW Updater") { ours = 1 }
    $1 == "DisplayVersion" { version = $3 }
    $1 == "Publisher" { publisher = $3 }
    $1 == "HelpLink" { help = $3 }
    END { flush() }'
}
shortcut() { find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Zarno FW Updater*/Zarno FW Updater.lnk'; }

echo "Installing $(basename "$msi")"
msiexec /i "$(windows_path "$msi")"
((msiexec_status == 0)) || die "msiexec /i failed with $msiexec_status: $(grep -a -m5 -i 'error\|failed' "$work/msiexec.log")"
for program in "${programs[@]}"; do
  [[ -f $folder/bin/$program ]] || fail "$program is not installed"
done
delivered "$folder"
echo "Firewall rules after the install:"
sed 's/^/  /' "$rules"
has_the_two_rules "after the install"
installed=$(products)
echo "Apps & Features: $installed"
[[ $installed == "$product_code $ZARNO_PRODUCT_VERSION Zarno https://"* && $(wc -l <<<"$installed") -eq 1 ]] \
  || fail "Apps & Features shows: $installed"
# Windows Installer keeps a product installed for the machine under the
# system account's user data (S-1-5-18).
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Installer\UserData\S-1-5-18\Products' 2>/dev/null \
  | grep -q 'Products\\[0-9A-F]\{32\}' || fail "the product is not installed for the machine"
[[ -n $(shortcut) ]] || fail "the Start menu has no entry for the window"
echo "Starting the installed window"
starts_and_stays_up "C:\\Program Files\\Zarno FW Updater\\bin\\ZarnoFWUpdater.exe"

echo "Installing version $lower_version over it"
msiexec /i "$(windows_path "$lower")"
((msiexec_status == 1603 % 256)) || fail "msiexec /i of version $lower_version ended with $msiexec_status, not 1603"
grep -aq "ZARNO_LATER_INSTALLED = $product_code" "$work/msiexec.log" \
  || fail "version $lower_version did not find the later version installed"
[[ $(products) == "$installed" && -f $folder/bin/ZarnoFWUpdater.exe ]] \
  || fail "after the refused install Apps & Features shows: $(products)"

echo "Repairing it"
msiexec /i "$(windows_path "$msi")" REINSTALL=ALL REINSTALLMODE=vamus
((msiexec_status == 0)) || fail "the repair failed with $msiexec_status"
has_the_two_rules "after the repair"

echo "Uninstalling it"
msiexec /x "$(windows_path "$msi")"
((msiexec_status == 0)) || fail "msiexec /x failed with $msiexec_status"
[[ ! -e $folder ]] || fail "the uninstall left $(find "$folder" | head -5)"
[[ -z $(shortcut) ]] || fail "the uninstall left the Start-menu entry"
[[ -z $(products) ]] || fail "the uninstall left in Apps & Features: $(products)"
[[ $(cat "$rules") == "$other_rule" ]] || fail "after the uninstall the firewall has: $(cat "$rules")"

echo "Installing version $lower_version, then $(basename "$msi") over it"
msiexec /i "$(windows_path "$lower")"
((msiexec_status == 0)) || die "msiexec /i of version $lower_version failed with $msiexec_status"
[[ -f $folder/bin/lower-version-only.txt && $(products) == "$lower_code $lower_version "* ]] \
  || fail "version $lower_version is not installed: $(products)"
msiexec /i "$(windows_path "$msi")"
((msiexec_status == 0)) || fail "msiexec /i over version $lower_version failed with $msiexec_status"
[[ $(products) == "$installed" ]] || fail "after the upgrade Apps & Features shows: $(products)"
delivered "$folder"
has_the_two_rules "after the upgrade"

checked "The MSI installed, refused the lower version, repaired, uninstalled and upgraded as it should."
