#!/usr/bin/env bash
# Plays the built demo with random input for SECONDS (after making its saves)
# from SEED (default: the current time, printed so a failure can be seeded
# again) and reports crashes, fatal errors, hangs and the resident memory every
# minute. Builds nothing: it runs build/kz8-soak on build/demo-data (KZ8_BUILD
# names another build folder). Exit status non-zero on a crash, a fatal error
# or a hang; the logs are then kept, and the input log named in the output
# replays it (build/kz8-soak --replay LOG).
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
xvfb_pid=""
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

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 130 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  # -noreset: the server must not reset when the last client leaves, or the
  # next start-up of the soak (a new SDL connection) can be turned away.
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && glxinfo -B > /dev/null 2>&1 && break
    sleep 0.1
  done
fi

echo "== soak: $seconds s, seed $seed (logs in $work)"
status=0
"$build/kz8-soak" --data-dir "$build/demo-data/" --seconds "$seconds" --seed "$seed" --out "$work" || status=$?
if [ "$status" = 0 ]; then keep=0; fi
exit "$status"
