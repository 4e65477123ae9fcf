#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in the normal build
# and once under AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Tests never touch the real user folder (HOME is a temporary folder), never
# block on an error box (KZ8_NO_MESSAGE_BOX), draw on Xvfb with Mesa's software
# OpenGL when there is no display, and play sound through OpenAL Soft's null
# output unless a test asks for its wave writer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

echo "== layers"
bash scripts/check-layers.sh

work=$(mktemp -d /tmp/kz8-test.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
mkdir -p "$HOME"
export KZ8_NO_MESSAGE_BOX=1
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  # -noreset: a server that resets when its last client leaves drops the
  # connections made during the reset, and a test that restarts the engine
  # then fails to open its window.
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  # Wait until the server answers GLX requests, not only until its socket
  # exists: a test that opens a context too early fails in glewInit.
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" glxinfo -B > /dev/null 2>&1 && break
    sleep 0.1
  done
fi

jobs=$(nproc)
status=0

echo "== normal build"
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j "$jobs") || status=1

echo "== fuzzing targets over their corpora"
# Builds the targets with clang and replays every committed input and the
# seeds made from the demo data once: seconds, not a fuzzing run.
bash scripts/fuzz.sh ci || status=1

echo "== AddressSanitizer and UndefinedBehaviorSanitizer build"
# -O1: the sanitizers' own advice; unoptimised code runs the demo tests several
# times slower and finds nothing more.
bash scripts/build.sh build-asan -DKZ8_SANITIZE=ON -DKZ8_BENCH=OFF -DKZ8_DEMO=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DKZ8_DEMO_DATA_DIR="$root/build/demo-data"
# The tests labelled demo_window play the demo on a real window for tens of
# seconds each; the normal build has run them. Every headless test, and the
# short real-window runs of the demo (start-up, the intro, Ctrl+Q in a movie),
# run here.
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE demo_window) || status=1

echo "== one minute of the soak: the demo played with random input"
# A fixed seed; a failure prints the input log that replays it (the frames at
# which a seed's input lands still vary a little between machines).
bash scripts/soak.sh 60 1 || status=1

echo "== ThreadSanitizer build of the video library"
bash scripts/tsan.sh || status=1

exit $status
