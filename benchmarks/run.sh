#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release, no tests) and runs them; each goal
# is held against a floor measured in the same run.
#   benchmarks/run.sh [command|click|startup|all|guard] [ARGUMENT...]
#     command  the processing command beside its floor of bare read() calls; in the
#              table, vs_floor is its time over the floor's, and the median row of
#              five repetitions is the figure
#     click    a click on ELABORA beside a bare Qt window, on Qt's offscreen platform
#     startup  the start-up beside a plain Qt program that shows the same pixels, under
#              an X server of its own: the time ratio, then the instructions that the
#              program runs beyond the plain program's, held to a budget
#     all      the three, one after the other (the default)
#     guard    those instructions alone, failing over the budget that
#              window/instructions.sh sets; its ARGUMENT may name another build
#              folder that holds the program and the floor (built with
#              -DZENTRAVO_BUILD_BENCHMARKS=ON): scripts/test.sh gives it build/
# The ARGUMENTs go to the one benchmark named: Google Benchmark flags for command and
# click, the number of runs for startup. Click and startup run in a desktop session
# of their own, as the tests do, whatever the caller's shell exports.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: benchmarks/run.sh [command|click|startup|all|guard] [ARGUMENT...]" >&2
  exit 2
}
which=${1:-all}
(($# == 0)) || shift
case $which in
  command | click | startup) ;;
  guard) (($# <= 1)) || usage ;;
  all) (($# == 0)) || usage ;;  # the arguments of one would be wrong for the others
  *) usage ;;
esac

build="build-bench"
if [[ $which == guard && $# == 1 ]]; then
  build=$1
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZENTRAVO_BUILD_TESTS=OFF -DZENTRAVO_BUILD_BENCHMARKS=ON >/dev/null
fi

run_command() {
  cmake --build "$build" --target zentravo_processing_command_benchmark
  "$build/benchmarks/zentravo_processing_command_benchmark" \
    --benchmark_repetitions=5 --benchmark_display_aggregates_only=true "$@"
}
run_click() {
  cmake --build "$build" --target zentravo_click_benchmark
  testing/offscreen.sh "$build/benchmarks/window/zentravo_click_benchmark" "$@"
}
run_startup() { benchmarks/window/startup.sh "$build" "$@"; }  # it builds what it needs
run_guard() {
  cmake --build "$build" --target zentravo zentravo_same_pixels_window >"$build/guard-build.log" 2>&1 ||
    { cat "$build/guard-build.log" >&2; exit 1; }
  benchmarks/window/instructions.sh "$build"
}

if [[ $which == all ]]; then
  for benchmark in command click startup; do "run_$benchmark"; done
else
  "run_$which" "$@"
fi
