# await COMMAND...: runs the command every tenth of a second until it
# succeeds, for up to a minute (or await_seconds, where the caller sets
# it); returns 1 if it never does. Sourced by the scripts that wait for a
# program of their own.
await() {
  for _ in $(seq "$((${await_seconds:-60} * 10))"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# ended PID: whether the process PID, a child of this shell, has ended.
ended() {
  ! kill -0 "$1" 2>/dev/null
}
