#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing, builds the
# program and every test in build, then runs them all, each case as its own
# process.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# A build folder the user configured keeps its build type; a new one gets
# RelWithDebInfo, the build's default.
cmake -S . -B build -DDATWACHT_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
