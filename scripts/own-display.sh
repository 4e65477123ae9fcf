#!/usr/bin/env bash
# Runs a command on an X server of its own (a private Xvfb, as scripts/xvfb.sh
# starts one). The tests that play the demo on a real window run through it:
# on a server shared with other tests, a window that comes and goes over the
# game makes SDL report the server's pointer as a motion, which moves the
# test's next press off what it aimed at.
#   own-display.sh COMMAND...
set -uo pipefail
source "$(dirname "$0")/xvfb.sh"
unset DISPLAY
log=$(mktemp /tmp/kz8-own-xvfb.XXXXXX)
if ! xvfb_start "$log"; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -f "$log"
exit $status
