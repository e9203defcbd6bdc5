#!/usr/bin/env bash
# Builds the processing-command fuzzer with clang++ in build-fuzz/ and runs it for N
# seconds (default 30) from a fresh copy of the seed corpus, which it never changes.
#   fuzzing/run.sh [SECONDS] [more libFuzzer flags]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift $(($# > 0 ? 1 : 0))
build="build-fuzz"

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTRAVO_BUILD_TESTS=OFF -DZENTRAVO_BUILD_GUI=OFF -DZENTRAVO_SANITIZE=ON -DZENTRAVO_BUILD_FUZZER=ON \
  -DZENTRAVO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --target zentravo_processing_command_fuzzer

# The run's corpus and anything it finds stay in the build folder.
corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus" "$build/artifacts"
cp fuzzing/corpus/* "$corpus"/

"$build/fuzzing/zentravo_processing_command_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/" "$@" "$corpus"
