#!/usr/bin/env bash
# Installs what the build and the tests need when it is missing, builds the
# program and every test in build, then runs them all, each case as its own
# process, and ends with the skipped cases and why each was skipped. Its
# status is that of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
# A build folder the user configured keeps its build type; a new one gets
# RelWithDebInfo, the build's default.
cmake -S . -B build -DDATWACHT_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
# The reasons of skips are in each case's own output, which the JUnit file
# keeps whole (CTest cuts a passed case's output at 1 KiB unless told).
results=$PWD/build/test-results.xml
rm -f "$results"
junit=()
if ctest --help | grep -- --output-junit >/dev/null; then
  junit=(--output-junit "$results" --test-output-size-passed 1048576)
fi
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" "${junit[@]}" || status=$?
echo
if [ ${#junit[@]} -eq 0 ]; then
  echo "This ctest writes no JUnit file (CMake 3.21 and later do): the reasons of skipped tests are in their output (ctest --test-dir build -V)."
elif ! bash scripts/skipped-tests.sh "$results"; then
  echo "test.sh: the skipped tests could not be read from $results" >&2
fi
exit "$status"
