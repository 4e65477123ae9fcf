# Sourced by the scripts that draw: starts a private Xvfb when there is no X
# display and exports DISPLAY for it. The server picks a free display number
# itself (-displayfd), so runs started side by side never race for one.
# Sets xvfb_pid (empty when a display was already there); the caller kills it.
#
#   xvfb_start LOGFILE
xvfb_pid=""

xvfb_start() {
  local log=$1
  [ -n "${DISPLAY:-}" ] && return 0
  local fifo
  fifo=$(mktemp -u /tmp/kz8-xvfb.XXXXXX)
  mkfifo "$fifo"
  # -noreset: a server that resets when its last client leaves drops the
  # connections made during the reset, so an engine started again at once
  # would fail to open its window.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3> "$fifo" > "$log" 2>&1 &
  xvfb_pid=$!
  local n=""
  read -r -t 30 n < "$fifo" || true
  rm -f "$fifo"
  if [ -z "$n" ]; then
    echo "Xvfb did not start (see $log)" >&2
    return 1
  fi
  export DISPLAY=":$n"
  # The socket answers before GLX does: a test that opens a context too early
  # fails in glewInit.
  for _ in $(seq 1 100); do
    glxinfo -B > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xvfb on $DISPLAY does not answer GLX requests" >&2
  return 1
}
