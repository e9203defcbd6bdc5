#!/usr/bin/env bash
# Installs what is missing, builds Zentravo in build/ and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh build
cmake -S . -B build -G Ninja -DZENTRAVO_BUILD_TESTS=OFF
cmake --build build --target zentravo
exec build/zentravo
