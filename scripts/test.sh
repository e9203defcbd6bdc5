#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite under
# AddressSanitizer and UBSan (build-asan/), thirty seconds of fuzzing the processing
# command (build-fuzz/), the whole suite in the normal build (build/), and the
# start-up guard (build-bench/, Release): the program's start-up may take at most
# 1.05 times the instructions of a plain Qt program that shows the same pixels. The
# guard runs beside the normal suite; its two counts come after the suite's summary.
# Each suite runs its tests side by side, as many at once as the machine has
# processors: every test has its own servers and folders, and waits for what a loaded
# machine may show late.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh test
jobs=$(nproc)

cmake -S . -B build-asan -G Ninja -DZENTRAVO_BUILD_TESTS=ON -DZENTRAVO_SANITIZE=ON
cmake --build build-asan
LSAN_OPTIONS="suppressions=$PWD/testing/lsan.supp" ctest --test-dir build-asan --output-on-failure -j "$jobs"

fuzzing/run.sh 30

cmake -S . -B build -G Ninja -DZENTRAVO_BUILD_TESTS=ON
cmake --build build
# The guard counts instructions, which a loaded machine does not change: it runs beside
# the normal suite, and tells its counts after the suite's summary.
mkdir -p build-bench
benchmarks/run.sh guard >build-bench/guard.log 2>&1 &
guard=$!
suite_status=0 guard_status=0
ctest --test-dir build --output-on-failure -j "$jobs" || suite_status=$?
wait "$guard" || guard_status=$?
cat build-bench/guard.log
((suite_status == 0 && guard_status == 0))
