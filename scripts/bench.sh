#!/usr/bin/env bash
# Runs every benchmark program of the build (build/bench/*_bench) one after the
# other and prints their results as one table: program, benchmark, wall time,
# CPU time (this thread's), unit and the benchmark's own counters. Builds nothing: build first
# (bash scripts/build.sh build). Extra arguments go to every program (say,
# --benchmark_filter=Hall).
#
# KZ8_CALLGRIND=1 also counts the instructions of the draw list's build, the
# drawing calls, the logic step and the whole frame cycle in the demo hall on
# the headless System under valgrind's callgrind (slow; for when wall time is
# too noisy on a shared machine).
#
# Like the tests it runs on a temporary user folder, plays sound through OpenAL
# Soft's null output and draws with Mesa's software OpenGL on its own Xvfb when
# there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KZ8_BUILD:-build}

work=$(mktemp -d /tmp/kz8-bench.XXXXXX)
source scripts/xvfb.sh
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

xvfb_start "$work/xvfb.log"

programs=("$build"/bench/*_bench)
if [ ! -x "${programs[0]}" ]; then
  echo "no benchmarks in $build/bench: build first" >&2
  exit 1
fi

status=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  if ! "$program" --benchmark_color=false "$@" > "$work/$name.txt" 2> "$work/$name.err"; then
    echo "$name failed:" >&2
    tail -5 "$work/$name.err" >&2
    status=1
  fi
done

# One table from the programs' console reports: "name time unit cpu unit
# iterations counters..." or "name ERROR OCCURRED: '...'".
printf '%-20s %-56s %10s %10s %-4s %s\n' program benchmark wall cpu unit counters
for program in "${programs[@]}"; do
  name=$(basename "$program")
  awk -v program="$name" '
    $1 !~ /^BM_/ { next }
    $2 == "ERROR" { $1 = ""; printf "%-20s %s\n", program, $0; next }
    {
      counters = ""
      for (i = 7; i <= NF; ++i) counters = counters " " $i
      printf "%-20s %-56s %10s %10s %-4s%s\n", program, $1, $2, $4, $3, counters
    }
  ' "$work/$name.txt"
done

if [ "${KZ8_CALLGRIND:-0}" = 1 ] && ! command -v valgrind > /dev/null; then
  echo "KZ8_CALLGRIND=1 needs valgrind (apt-get install valgrind)" >&2
  status=1
elif [ "${KZ8_CALLGRIND:-0}" = 1 ]; then
  # Each part of a hall frame runs a fixed number of times in its benchmark;
  # only those runs are counted, on the main thread only. BM_HallStart makes
  # the engine's start-up outside them. The whole frame cycle is also counted
  # without the sound's update: the music decodes on the main thread as fast
  # as the real clock plays it, and under valgrind's slowdown a frame takes far
  # longer than its 17 ms.
  for part in BM_HallListBuildCpu:20000 BM_HallDrawCallsCpu:5000 BM_HallLogicStepCpu:50000 \
      BM_HallFrameCycleCpu:3000; do
    bench=${part%%:*}
    runs=${part##*:}
    rm -f "$work"/callgrind.out*
    valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$work/callgrind.out" \
      --toggle-collect="*$bench*" \
      "$build/bench/hall_engine_bench" --benchmark_filter="BM_HallStart|$bench" \
      > /dev/null 2> "$work/callgrind.err" || status=1
    collected=$(sed -n 's/^\(summary\|totals\): \([0-9]*\).*/\2/p' "$work/callgrind.out-01" 2> /dev/null | tail -1)
    if [ -n "$collected" ]; then
      printf '%-20s %-56s %s\n' hall_engine_bench "callgrind: $bench" "$((collected / runs)) instructions a run"
      if [ "$bench" = BM_HallFrameCycleCpu ]; then
        sound=$(callgrind_annotate --inclusive=yes "$work/callgrind.out-01" 2> /dev/null |
          awk '/AudioManager::update\(float\)/ && !found { gsub(",", "", $1); print $1; found = 1 }')
        printf '%-20s %-56s %s\n' hall_engine_bench "callgrind: $bench without the sound's update" \
          "$(((collected - ${sound:-0}) / runs)) instructions a run"
      fi
    else
      echo "callgrind gave no count for $bench:" >&2
      tail -5 "$work/callgrind.err" >&2
      status=1
    fi
  done
fi
exit $status
