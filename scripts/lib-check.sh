# The verdicts of the scripts that check something, sourced by them: die
# stops the check at once, fail counts a failure and lets the check go on,
# and checked ends it, with status 1 if anything failed.
failed=0

# die MESSAGE: the check cannot go on.
die() {
  echo "FAILED: $*"
  exit 1
}

# fail MESSAGE: one failure; the check goes on.
fail() {
  echo "FAILED: $*"
  failed=1
}

# checked MESSAGE: the end of the check; says MESSAGE if nothing failed.
checked() {
  ((failed == 0)) && echo "$*"
  exit "$failed"
}
