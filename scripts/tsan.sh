#!/usr/bin/env bash
# Builds the video library's tests under ThreadSanitizer in build-tsan and runs
# them; any report fails the run. Its workers share clips, clocks and sound with
# the application's thread, which the normal and AddressSanitizer builds do not
# check.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests run the data tool of the normal build when there is one (test.sh
# builds it first): only the video library and what it stands on are built
# again under ThreadSanitizer, not the whole engine and the tool.
tools=""
if [ -x build/kz8-data ] && [ -x build/kz8 ]; then tools="$(pwd)/build"; fi
cmake -S . -B build-tsan -G Ninja -DKZ8_TSAN=ON -DKZ8_DEMO=OFF -DKZ8_BENCH=OFF -DKZ8_TOOLS_DIR="$tools" \
  > build-tsan.configure.log 2>&1 || { cat build-tsan.configure.log; exit 1; }
cmake --build build-tsan --target kz8_tests_video

work=$(mktemp -d /tmp/kz8-tsan.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"

# The tests never touch the real user folder, never block on an error box, and
# play sound through OpenAL Soft's null output. Without a display the movie
# player's window tests skip and its headless test runs: Mesa's and OpenAL
# Soft's own threads are not instrumented. The first report ends the run with
# a non-zero status.
env -u DISPLAY HOME="$work/home" KZ8_NO_MESSAGE_BOX=1 ALSOFT_DRIVERS=null \
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  build-tsan/tests/kz8_tests_video
