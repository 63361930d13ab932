# install_deps [--windows] [PACKAGE...]: scripts/install-deps.sh, once per
# run: it exports ZARNO_DEPS_INSTALLED, and in a script that this one
# starts, and so finds it set, installs nothing. The script that starts a
# run therefore names all that the run needs (test.sh the Windows build's
# packages too). Sourced by the scripts that build.
install_deps() {
  [[ -z ${ZARNO_DEPS_INSTALLED:-} ]] || return 0
  bash "$(dirname "${BASH_SOURCE[0]}")/install-deps.sh" "$@"
  export ZARNO_DEPS_INSTALLED=1
}
