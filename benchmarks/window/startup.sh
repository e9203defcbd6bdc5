#!/usr/bin/env bash
# Start-up benchmark: how long the program takes from exec until its window is
# mapped, and how much memory it has taken by then, beside the floor, a plain Qt
# program that shows the same pixels (same_pixels_window.cpp), built by the same
# CMake; then the same start-up in instructions, the program's own held to a budget
# (instructions.sh).
#
#   benchmarks/window/startup.sh BUILD_FOLDER [RUNS]
#
# BUILD_FOLDER is configured with -DZENTRAVO_BUILD_BENCHMARKS=ON (benchmarks/run.sh
# startup does so); the script builds the program, the floor and the map watcher
# there first. It runs in a desktop session of its own, as the real-window tests do,
# on an X server with no window manager, so that nothing but the server stands
# between the map request and the MapNotify, and runs each program RUNS times,
# 10 unless told, taking turns which goes first, after one warm-up run of each that
# is not counted. zentravo_map_watch times each run from the spawn to the MapNotify
# of the program's own top-level window, and reads the processor time its threads
# had by then (which load on a shared machine stretches less than the wall time) and
# its peak resident memory (VmHWM), then and after the window has been shown for a
# second, painted by then.
set -euo pipefail

build=${1:?usage: benchmarks/window/startup.sh BUILD_FOLDER [RUNS]}
runs=${2:-10}
settle_ms=1000
time_goal=1.05
memory_goal=1.10

if ! cmake --build "$build" --target zentravo zentravo_same_pixels_window zentravo_map_watch >"$build/startup-build.log" 2>&1; then
  cat "$build/startup-build.log" >&2
  echo "startup.sh: cannot build the benchmark in $build (configured with -DZENTRAVO_BUILD_BENCHMARKS=ON?)" >&2
  exit 1
fi
watch=$build/benchmarks/window/zentravo_map_watch
program=$build/zentravo
floor_program=$build/benchmarks/window/zentravo_same_pixels_window

# shellcheck source=../../testing/desktop_session.sh source-path=SCRIPTDIR
source "$(dirname "$0")/../../testing/desktop_session.sh"
session_start_x_server
scratch=$session_folder/startup  # removed when the session ends
mkdir "$scratch"

# One run: appends "MAP_MS CPU_MS PEAK_KIB_AT_MAP PEAK_KIB_SETTLED" to the file named $1.
run() { "$watch" "$settle_ms" "$2" >>"$scratch/$1"; }

run warm-up "$program"
run warm-up "$floor_program"
for ((i = 0; i < runs; ++i)); do
  if ((i % 2 == 0)); then
    run program "$program"; run floor "$floor_program"
  else
    run floor "$floor_program"; run program "$program"
  fi
done

# The median of column $2 of the file named $1.
median() {
  sort -n -k "$2,$2" "$scratch/$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

row() {  # LABEL COLUMN DIVISOR UNIT GOAL
  local ours floor
  ours=$(median program "$2")
  floor=$(median floor "$2")
  awk -v label="$1" -v ours="$ours" -v floor="$floor" -v d="$3" -v unit="$4" -v goal="$5" 'BEGIN {
    ratio = ours / floor
    printf "%-26s %10.1f %10.1f %-4s %7.3f %8s%s\n", label, ours / d, floor / d, unit, ratio, "<= " goal, ratio <= goal ? "" : "  over the goal"
  }'
}

echo "median of $runs runs, each program started $runs times in turn under Xvfb $DISPLAY"
printf "%-26s %10s %10s %-4s %7s %8s\n" "" "zentravo" "floor" "" "ratio" "goal"
row "exec to window mapped" 1 1 ms "$time_goal"
row "processor time to map" 2 1 ms "$time_goal"
row "peak memory at map" 3 1024 MiB "$memory_goal"
row "peak memory, shown 1 s" 4 1024 MiB "$memory_goal"
echo
"$(dirname "$0")/instructions.sh" "$build"
