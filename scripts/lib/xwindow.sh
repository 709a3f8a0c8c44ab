# Sourced by the scripts that drive the real program under Xvfb with xdotool. A failure is said on
# stderr and, when XWINDOW_LOG names a file, added to it.
xwindow_say() {
  echo "$*" >&2
  [ -z "${XWINDOW_LOG:-}" ] || echo "$*" >>"$XWINDOW_LOG"
}
# wait_for COMMAND...: polls the command every tenth of a second, for ten seconds at most.
wait_for() {
  local i
  for i in $(seq 1 100); do "$@" && return 0; sleep 0.1; done
  xwindow_say "timed out waiting for: $*"
  return 1
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# find_window TITLE [TENTHS=100]: waits for a visible window whose title begins with TITLE, gives it the
# keyboard and prints its id. Titles are read as UTF-8 (in the C locale Qt's plain WM_NAME holds mangled
# bytes), so the caller's locale must be a UTF-8 one.
find_window() {
  local id="" i w
  for i in $(seq 1 "${2:-100}"); do
    for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [[ "$(xdotool getwindowname "$w")" == "$1"* ]] && id=$w && break
    done
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { xwindow_say "no window $1"; return 1; }
  xdotool windowfocus --sync "$id"
  wait_for has_focus "$id" || return 1
  echo "$id"
}
