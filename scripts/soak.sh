#!/usr/bin/env bash
# Plays the built demo with random input for SECONDS (after making its saves)
# from SEED (default: the current time, printed so a failure can be seeded
# again) and reports crashes, fatal errors, hangs, restored saves that never
# reach play, and the resident memory every minute. Builds nothing: it runs
# build/kz8-soak on build/demo-data (KZ8_BUILD names another build folder).
# Exit status non-zero on a crash, a fatal error, a hang or a stuck restore.
# The logs of every run stay in build/soak-logs/DATE-TIME-seedSEED/ (or under
# KZ8_SOAK_LOGS): the soak's own output with its figures (soak.log), each
# player's input log (input-K.log, which `build/kz8-soak --replay LOG`
# plays again frame for frame) and the engine's output (engine-K.log).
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

work=${KZ8_SOAK_LOGS:-$build/soak-logs}/$(date +%Y%m%d-%H%M%S)-seed$seed
mkdir -p "$work"
work=$(cd "$work" && pwd)
source scripts/xvfb.sh
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"
export KZ8_NO_MESSAGE_BOX=1
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1

xvfb_start "$work/xvfb.log"

echo "== soak: $seconds s, seed $seed (logs in $work)"
set +e
"$build/kz8-soak" --data-dir "$build/demo-data/" --seconds "$seconds" --seed "$seed" --out "$work" 2>&1 |
  tee "$work/soak.log"
status=${PIPESTATUS[0]}
set -e
echo "== soak: logs kept in $work"
exit "$status"
