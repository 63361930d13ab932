# The one check that an installed window starts and stays up, sourced (with
# lib-check.sh) by the checks of the Debian package and of the Windows
# installer and zip.
source "$(dirname "${BASH_SOURCE[0]}")/lib-await.sh"

# How long the window must stay up and silent, in seconds: a guess, with
# room, at how long a start takes, under Wine too.
window_stays_up_seconds=5

# window_stays_up NAME COMMAND...: the window that COMMAND starts neither
# ends nor prints anything for window_stays_up_seconds, watched every tenth
# of a second (one that ends or complains fails at once); then it is
# killed. That proves it found all it needs (a missing library ends it at
# once with a message) and that nothing in its first seconds made it end or
# complain. It proves no more: the window gives no sign from outside that
# it is shown, and an end after those seconds goes unseen. NAME names it in
# the failure.
window_stays_up() {
  local name=$1 output pid status=0
  shift
  output=$(mktemp)
  "$@" >"$output" 2>&1 &
  pid=$!
  if await_seconds=$window_stays_up_seconds await ended_or_printed "$pid" "$output" && ended "$pid"; then
    wait "$pid" || status=$?
    fail "$name ended within $window_stays_up_seconds s, with status $status: $(cat "$output")"
  else
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ ! -s $output ]] || fail "$name printed: $(cat "$output")"
  fi
  rm -f "$output"
}

# ended_or_printed PID OUTPUT: whether PID has ended or OUTPUT holds anything.
ended_or_printed() {
  ended "$1" || [[ -s $2 ]]
}
