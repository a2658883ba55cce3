# What the desktop tests share (sourced, not run): a display of our own with a window
# manager, and waiting for windows and processes. Needs $work, the array pids and fail.

# The programs under test run with no locale at all, as on a bare machine, whatever the
# caller has set; only the tool that reads window titles gets a UTF-8 one: it converts a
# title to the locale's encoding before matching, and Turkish letters have none in "C".
unset LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES
xdotool() { LC_ALL=C.UTF-8 command xdotool "$@"; }

# Starts Xvfb and openbox (so maximised windows fill the screen) and points DISPLAY there.
masaustu_baslat() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || fail "Xvfb did not start"
  export DISPLAY=:$(head -1 "$work/display")
  unset QT_QPA_PLATFORM
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# Waits up to 20 s for a visible window titled exactly $1; prints its id.
window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# Waits up to 20 s for process $1 to end; sets $status to its exit status. Runs in the
# caller's shell, not a subshell, because only the parent can wait for its child.
finish() {
  for _ in $(seq 100); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      status=$?
      return 0
    fi
    sleep 0.2
  done
  return 1
}
