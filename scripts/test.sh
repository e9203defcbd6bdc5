#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the whole suite under
# AddressSanitizer and UBSan (build-asan/), thirty seconds of fuzzing the processing
# command (build-fuzz/), and the whole suite in the normal build (build/), whose
# summary comes last.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh test

cmake -S . -B build-asan -G Ninja -DZENTRAVO_BUILD_TESTS=ON -DZENTRAVO_SANITIZE=ON
cmake --build build-asan
LSAN_OPTIONS="suppressions=$PWD/testing/lsan.supp" ctest --test-dir build-asan --output-on-failure

fuzzing/run.sh 30

cmake -S . -B build -G Ninja -DZENTRAVO_BUILD_TESTS=ON
cmake --build build
ctest --test-dir build --output-on-failure
