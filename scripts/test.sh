#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing, builds the
# program and every test, then runs them all, each case as its own process.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDATWACHT_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
