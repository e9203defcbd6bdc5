#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite under
# AddressSanitizer and UBSan (build-asan/), thirty seconds of fuzzing the processing
# command (build-fuzz/), the whole suite in the normal build (build/), and the
# start-up guard: the normal build's program may take at most 1.05 times the
# instructions at start-up of a plain Qt program that shows the same pixels.
# Each suite runs its tests side by side, as many at once as the machine has
# processors: every test has its own servers and folders, and waits for what a loaded
# machine may show late. The fuzzing and the guard, which keep a processor busy, run
# beside a suite, whose tests mostly wait for windows; what they print comes after the
# suite's summary.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh test
jobs=$(nproc)

# Runs the command after $1 in the background, its output in the log $1, while a suite
# runs; then_beside waits for it, shows its output and gives its status.
run_beside() {
  local log=$1
  shift
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 &
  beside=$! beside_log=$log
}
then_beside() {
  local status=0
  wait "$beside" || status=$?
  cat "$beside_log"
  return "$status"
}
status=0

cmake -S . -B build-asan -G Ninja -DZENTRAVO_BUILD_TESTS=ON -DZENTRAVO_SANITIZE=ON -DZENTRAVO_WARNINGS_AS_ERRORS=ON
cmake --build build-asan
run_beside build-fuzz/run.log fuzzing/run.sh 30
LSAN_OPTIONS="suppressions=$PWD/testing/lsan.supp" ctest --test-dir build-asan --output-on-failure -j "$jobs" ||
  status=1
then_beside || status=1
((status == 0)) || exit 1

# The benchmarks are built too: the guard's floor is one of them.
cmake -S . -B build -G Ninja -DZENTRAVO_BUILD_TESTS=ON -DZENTRAVO_BUILD_BENCHMARKS=ON \
  -DZENTRAVO_WARNINGS_AS_ERRORS=ON
cmake --build build
run_beside build/guard.log benchmarks/run.sh guard build
# One test more than processors: the package's build, with jobs of its own, holds one
# place all along.
ctest --test-dir build --output-on-failure -j "$((jobs + 1))" || status=1
then_beside || status=1
exit "$status"
