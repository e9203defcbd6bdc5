#!/usr/bin/env bash
# Installs what is missing, builds Zentravo and its tests in build/, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh test
cmake -S . -B build -G Ninja -DZENTRAVO_BUILD_TESTS=ON
cmake --build build
ctest --test-dir build --output-on-failure
