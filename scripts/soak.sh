#!/usr/bin/env bash
# Plays the built demo with random input for SECONDS (after making its saves)
# from SEED (default: the current time, printed so a failure can be seeded
# again) and reports crashes, fatal errors, hangs, restored saves that never
# reach play, and the resident memory every minute. Builds nothing: it runs
# build/kz8-soak on build/demo-data (KZ8_BUILD names another build folder).
# Exit status non-zero on a crash, a fatal error, a hang or a stuck restore;
# the logs are then kept, and the input log named in the output replays it
# (build/kz8-soak --replay LOG).
#
# Like the tests it never touches the real user folder, never blocks on an
# error box, plays sound through OpenAL Soft's null output, and draws with
# Mesa's software OpenGL on its own Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: scripts/soak.sh SECONDS [SEED]" >&2
  exit 2
fi
seconds=$1
seed=${2:-$(date +%s)}
build=${KZ8_BUILD:-build}

work=$(mktemp -d /tmp/kz8-soak.XXXXXX)
source scripts/xvfb.sh
keep=1  # the logs stay unless the soak ends clean
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$keep" = 0 ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"
export KZ8_NO_MESSAGE_BOX=1
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1

xvfb_start "$work/xvfb.log"

echo "== soak: $seconds s, seed $seed (logs in $work)"
status=0
"$build/kz8-soak" --data-dir "$build/demo-data/" --seconds "$seconds" --seed "$seed" --out "$work" || status=$?
if [ "$status" = 0 ]; then keep=0; fi
exit "$status"
