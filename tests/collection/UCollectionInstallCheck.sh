#!/usr/bin/env bash
# Checks an installed copy of the collection zarno.fwu: the folder given as
# $1 holds ansible_collections/zarno/fwu with every file of the source's
# collection ($2) byte for byte and nothing compiled, and ansible-doc finds
# both modules there. With $3, a collection archive, installs that first
# into a throw-away folder with ansible-galaxy, which then is the folder
# checked (its MANIFEST.json and FILES.json stand for galaxy.yml there).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib-check.sh"
source_root="${2:?usage: UCollectionInstallCheck.sh COLLECTIONS-FOLDER SOURCE-COLLECTION [ARCHIVE]}"
export PATH=/usr/sbin:/usr/bin:/sbin:/bin PYTHONDONTWRITEBYTECODE=1

collections="$1"
if [[ -n "${3:-}" ]]; then
  collections="$(mktemp -d)"
  trap 'rm -rf "$collections"' EXIT
  said="$(ansible-galaxy collection install -p "$collections" "$3" 2>&1)" ||
    die "ansible-galaxy did not install $3: $said"
  for file in MANIFEST.json FILES.json; do
    [[ -f "$collections/ansible_collections/zarno/fwu/$file" ]] || fail "the archive has no $file"
  done
fi
installed="$collections/ansible_collections/zarno/fwu"
[[ -d "$installed" ]] || die "no collection at $installed"

files="$(cd "$source_root" && find . -type f -not -path '*/__pycache__/*' -not -path './tests/output/*' | sort)"
while read -r file; do
  [[ -n "${3:-}" && "$file" == ./galaxy.yml ]] && continue
  cmp -s "$source_root/$file" "$installed/$file" || fail "${file#./} is not installed as it is in the source"
done <<<"$files"
extra="$(cd "$installed" && find . -name '*.pyc' -o -name __pycache__)"
[[ -z "$extra" ]] || fail "compiled Python installed: $extra"

for module in update scan; do
  ANSIBLE_COLLECTIONS_PATH="$collections" ansible-doc "zarno.fwu.$module" | grep -q "^> ZARNO.FWU.${module^^} " ||
    fail "ansible-doc does not show zarno.fwu.$module from $collections"
done
checked "The collection at $installed is whole, and ansible-doc shows both modules."
