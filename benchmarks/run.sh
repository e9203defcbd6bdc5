#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release) and runs them. In the table,
# vs_floor is the processing command's time over that of its floor of bare read()
# calls, measured alongside; the median row of five repetitions is the figure.
#   benchmarks/run.sh [more Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZENTRAVO_BUILD_TESTS=OFF -DZENTRAVO_BUILD_GUI=OFF -DZENTRAVO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target zentravo_processing_command_benchmark

"$build/benchmarks/zentravo_processing_command_benchmark" \
  --benchmark_repetitions=5 --benchmark_display_aggregates_only=true "$@"
