#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test once: those that play
# the demo on a real window in the normal build, every other one under
# AddressSanitizer and UndefinedBehaviorSanitizer.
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
source "$root/scripts/xvfb.sh"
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

xvfb_start "$work/xvfb.log"

# Each stage's wall time, for the summary: where a run's time goes.
stage_times=()
stage_began=$SECONDS
stage_name="install and layers"
stage() {
  stage_times+=("$(printf '%5d s  %s' $((SECONDS - stage_began)) "$stage_name")")
  stage_name="$1"
  stage_began=$SECONDS
  echo "== $1"
}

jobs=$(nproc)
status=0
failed_stages=()
# Marks a stage as failed; the summary at the end names it, with the tests
# ctest recorded as failed, so the tail of a long log says what went wrong.
stage_failed() {
  status=1
  failed_stages+=("$1")
}
failed_tests() {
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  [ -f "$log" ] && sed 's/^/    /' "$log" || true
}

stage "normal build"
# Every test runs once. The normal build runs the tests that play the demo on a
# real window (too slow under the sanitizers) and the install check; every
# other test runs in the sanitizer build below, which checks more. So this
# build compiles the game, the tools, the demo data, the benchmarks and the
# test programs holding window tests, not the other test programs:
# `bash scripts/build.sh build` builds them all, and `ctest` in build/ runs
# every test in the normal build.
# Both builds compile the test files in batches (KZ8_UNITY_TESTS, in
# tests/CMakeLists.txt): about a fifth of the time of compiling them one by one.
unity=-DKZ8_UNITY_TESTS=16
bash scripts/build.sh build "$unity" -- kz8 kz8-data kz8-soak kz8-screenshots demo-data \
  kz8_window_test_programs kz8_benchmarks
(cd build && ctest --output-on-failure -j "$jobs" -L 'demo_window|install') || stage_failed "normal build"

stage "fuzzing targets over their corpora"
# Builds the targets with clang and replays every committed input and the
# seeds made from the demo data once: seconds, not a fuzzing run.
bash scripts/fuzz.sh ci || stage_failed "fuzzing targets"

stage "AddressSanitizer and UndefinedBehaviorSanitizer build"
# -O1: the sanitizers' own advice; unoptimised code runs the demo tests several
# times slower and finds nothing more. -g1: line tables are all a report's
# stack needs, and the full debug information cost a sixth of the compile.
# The tests read the normal build's demo data and write their fixtures with
# its data tool. Each test program runs as four shards, a share of its tests
# in one process each, instead of one process per test: under the sanitizers a
# process's start and its leak scan at exit cost more than most tests. The
# tests that open OpenGL windows in programs that check leaks keep one process
# per test (GL_TESTS; tests/CMakeLists.txt says why).
bash scripts/build.sh build-asan "$unity" -DKZ8_SANITIZE=ON -DKZ8_BENCH=OFF -DKZ8_DEMO=OFF -DKZ8_TEST_SHARDS=4 \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" \
  -DKZ8_DEMO_DATA_DIR="$root/build/demo-data" -DKZ8_FIXTURE_TOOL_DIR="$root/build"
# The tests labelled demo_window play the demo on a real window; the normal
# build has run them. Every other test, headless or on a window (start-up,
# the intro, Ctrl+Q in a movie among them), runs only here.
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE demo_window) || stage_failed "sanitizer build"

stage "one minute of the soak: the demo played with random input"
# A fixed seed on the fixed step: a failure prints the input log that replays
# it frame for frame.
bash scripts/soak.sh 60 1 || stage_failed "soak"

stage "ThreadSanitizer build of the video library"
bash scripts/tsan.sh || stage_failed "ThreadSanitizer build"

stage "summary"
printf '%s\n' "${stage_times[@]}"
printf '%5d s  in all\n' "$SECONDS"
if [ "$status" -eq 0 ]; then
  echo "every stage passed"
else
  for stage in "${failed_stages[@]}"; do
    echo "failed: $stage"
    case "$stage" in
      "normal build") failed_tests build ;;
      "sanitizer build") failed_tests build-asan ;;
    esac
  done
fi
exit $status
