#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need and this
# Debian 12 machine does not have yet; with --windows also what the Windows
# build needs (its Qt's build, Wine, the installer, the signing), and the
# packages named on the command line besides. Run as root. The scripts call
# it through install_deps (lib-deps.sh), once per run.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  qt6-base-dev libasio-dev
  libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libisal-dev
  libcli11-dev nlohmann-json3-dev
  python3 python3-pyftpdlib curl
  fonts-wine
  desktop-file-utils appstream dpkg-dev lintian man-db
  ansible-core python3-voluptuous python3-pycodestyle pylint yamllint
  nftables iproute2 lld
)
windows=(
  g++-mingw-w64-x86-64-posix qt6-base-dev-tools xz-utils
  wine64 googletest nsis wixl msitools osslsigncode openssl
)
for argument in "$@"; do
  if [[ $argument == --windows ]]; then
    packages+=("${windows[@]}")
  else
    packages+=("$argument")
  fi
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# MinGW-w64's compiler runs the GNU linker it was built with unless a linker
# of the kind -fuse-ld asks for stands beside that one under its name: there
# the test programs' build finds LLVM's (tests/CMakeLists.txt).
if [[ " ${packages[*]} " == *" g++-mingw-w64-x86-64-posix "* && ! -e /usr/bin/x86_64-w64-mingw32-ld.lld ]]; then
  ln -s ld.lld /usr/bin/x86_64-w64-mingw32-ld.lld
fi
