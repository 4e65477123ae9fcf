#!/usr/bin/env bash
# Builds and runs the engine's fuzzing targets (tests/fuzz/fuzz_*.cpp: libFuzzer
# with AddressSanitizer and UndefinedBehaviorSanitizer, built by clang).
#
#   fuzz.sh build [DIR]        configure and build the targets (default DIR: build-fuzz)
#   fuzz.sh seeds              make the generated seeds in DIR/seeds/<target>/ from the
#                              demo data and the data tool of the normal build (build/)
#   fuzz.sh run TOTAL_SECONDS  run every target in turn, TOTAL_SECONDS shared out by
#                              the weights in tests/fuzz/weights.txt ("target weight";
#                              a target missing there weighs 1); new inputs go to
#                              DIR/corpus/<target>/, findings to DIR/findings/<target>/
#   fuzz.sh ci                 build, then run each target once over its committed
#                              corpus (tests/fuzz/corpus/<target>/) and its seeds (made
#                              first when missing and the normal build's data tool exists)
#
# Options (before the command):
#   --dir DIR          the fuzzing build folder (default: build-fuzz)
#   --only T1,T2       only these targets
#   --jobs N           build jobs (default: 4)
#   --parallel N       targets fuzzed at once by "run" (default: 1)
#   --min-seconds N    "run": no target gets less than this (default: 10)
#   -h, --help         this text
#
# A finding (crash, sanitizer report, leak, time-out over 10 s, memory over 2 GB)
# stops that target; its input is in DIR/findings/<target>/. Mend the reader, add
# a test of the mend, and copy the input into tests/fuzz/corpus/<target>/ so that
# "ci" keeps replaying it. Each run's libFuzzer output is DIR/logs/<target>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

dir="$root/build-fuzz"
only=""
jobs=4
parallel=1
min_seconds=10

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }

while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir=$(realpath -m "$2"); shift 2 ;;
    --only) only=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --parallel) parallel=$2; shift 2 ;;
    --min-seconds) min_seconds=$2; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) break ;;
  esac
done
command=${1:-}
[ -n "$command" ] || { usage; exit 2; }
shift

# Each format's longest useful input: big enough for the demo's own files.
max_len_of() {
  case "$1" in
    fuzz_theora|fuzz_music_stream|fuzz_speech_archive|fuzz_vorbis_memory) echo 1048576 ;;
    fuzz_archive|fuzz_texture|fuzz_stream|fuzz_packed_animation|fuzz_save_*|fuzz_text_table|fuzz_script) echo 262144 ;;
    *) echo 65536 ;;
  esac
}

targets() {
  local t
  for t in "$root"/tests/fuzz/fuzz_*.cpp; do
    t=$(basename "$t" .cpp)
    [ "$t" = fuzz_support ] && continue
    if [ -n "$only" ] && [[ ",$only," != *",$t,"* ]]; then continue; fi
    echo "$t"
  done
}

weight_of() {
  local w
  w=$(awk -v t="$1" '$1 == t { print $2 }' "$root/tests/fuzz/weights.txt" 2>/dev/null)
  echo "${w:-1}"
}

fuzz_env() {
  export HOME="$dir/home" KZ8_NO_MESSAGE_BOX=1 ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
  mkdir -p "$HOME"
  export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
  # The system libraries' own leaks (libvorbisfile keeps a few bytes of a
  # damaged stream's headers) are not the engine's.
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
}

do_build() {
  [ $# -gt 0 ] && dir=$(realpath -m "$1")
  # -O1 and line tables only: the sanitizers' advice, and all a report's stack
  # needs; full debug information made the links slow.
  cmake -S "$root" -B "$dir" -G Ninja -DKZ8_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
  # shellcheck disable=SC2046
  cmake --build "$dir" -j "$jobs" --target $(targets)
}

do_seeds() {
  KZ8_SEED_WORK=$(mktemp -d /tmp/kz8-seeds.XXXXXX)
  export KZ8_SEED_WORK
  trap 'rm -rf "$KZ8_SEED_WORK"' EXIT
  # shellcheck source=fuzz-seeds.sh
  source "$root/scripts/fuzz-seeds.sh"
  [ -x "$KZ8_SEED_TOOL" ] || { echo "fuzz.sh seeds: no data tool at $KZ8_SEED_TOOL (build the normal build first)" >&2; exit 1; }
  local t
  for t in $(targets); do
    rm -rf "$dir/seeds/$t"
    mkdir -p "$dir/seeds/$t"
    if declare -F "seeds_$t" > /dev/null; then
      "seeds_$t" "$dir/seeds/$t"
      echo "seeds $t: $(find "$dir/seeds/$t" -type f | wc -l) files"
    else
      echo "seeds $t: no recipe"
    fi
  done
}

# The folders a target reads its inputs from: its new corpus first (libFuzzer
# writes there), then the committed corpus and the seeds.
input_dirs() {
  local t=$1 d
  for d in "$root/tests/fuzz/corpus/$t" "$dir/seeds/$t"; do
    [ -d "$d" ] && echo "$d"
  done
  return 0
}

dict_of() {
  [ -f "$root/tests/fuzz/$1.dict" ] && echo "-dict=$root/tests/fuzz/$1.dict"
  return 0
}

fuzz_one() {
  local t=$1 seconds=$2
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t" "$dir/logs"
  local status=0 started=$SECONDS
  # shellcheck disable=SC2046
  "$dir/fuzz/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len="$(max_len_of "$t")" \
    -print_final_stats=1 -artifact_prefix="$dir/findings/$t/" $(dict_of "$t") \
    "$dir/corpus/$t" $(input_dirs "$t") > "$dir/logs/$t.log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "$t: $((SECONDS - started))s of ${seconds}s, $runs executions, corpus $(find "$dir/corpus/$t" -type f | wc -l) files," \
    "findings $(find "$dir/findings/$t" -type f | wc -l) (exit $status)"
  return $status
}

do_run() {
  local total=${1:?"fuzz.sh run TOTAL_SECONDS"}
  fuzz_env
  local t sum=0
  for t in $(targets); do sum=$((sum + $(weight_of "$t"))); done
  [ "$sum" -gt 0 ] || { echo "no targets" >&2; exit 1; }
  local status=0 running=0
  for t in $(targets); do
    [ -x "$dir/fuzz/$t" ] || { echo "$t: not built (fuzz.sh build)" >&2; status=1; continue; }
    local seconds=$((total * $(weight_of "$t") / sum))
    [ "$seconds" -lt "$min_seconds" ] && seconds=$min_seconds
    # With --parallel N, the budget is shared by N at a time; TOTAL_SECONDS then
    # spans about TOTAL_SECONDS / N of wall time.
    fuzz_one "$t" "$seconds" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
      wait -n || status=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
  done
  return $status
}

do_ci() {
  do_build
  # The generated seeds too, when the normal build's data tool is there.
  if [ ! -d "$dir/seeds" ] && [ -x "$root/build/kz8-data" ]; then
    (do_seeds) > "$dir/seeds.log" 2>&1 || { echo "fuzz.sh ci: making the seeds failed (see $dir/seeds.log)"; return 1; }
  fi
  fuzz_env
  local t status=0
  for t in $(targets); do
    local inputs
    inputs=$(input_dirs "$t")
    if [ -z "$inputs" ]; then
      echo "$t: builds (no corpus)"
      continue
    fi
    # -runs=0: every input once, nothing new tried.
    # shellcheck disable=SC2086
    if "$dir/fuzz/$t" -runs=0 -rss_limit_mb=2048 -timeout=10 -max_len="$(max_len_of "$t")" $inputs \
      > "$dir/$t.ci.log" 2>&1; then
      echo "$t: $(find $inputs -type f | wc -l) inputs pass"
    else
      echo "$t: FAILED (see $dir/$t.ci.log)"
      tail -30 "$dir/$t.ci.log"
      status=1
    fi
  done
  return $status
}

main() {
  case "$command" in
    build) do_build "$@" ;;
    seeds) do_seeds ;;
    run) do_run "$@" ;;
    ci) do_ci ;;
    *) usage; exit 2 ;;
  esac
}

# One line, read whole before it runs: the script may be edited while it runs.
main "$@"; exit $?
