#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 10) from its seed corpus in fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDATWACHT_FUZZ=ON -DDATWACHT_TESTS=ON -DDATWACHT_SANITIZE=address,undefined >/dev/null
# Only the fuzzers: the tests are gcc's to build.
targets=()
for source in fuzz/*_fuzzer.cc; do targets+=("$(basename "$source" .cc)"); done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}" >/dev/null
for source in fuzz/*_fuzzer.cc; do
  target=$(basename "$source" .cc)
  corpus=fuzz/corpus/$target
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $target ($seconds s)"
  # A crashing input is kept beside the build, not in the throw-away world.
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 \
    -artifact_prefix="$PWD/build-fuzz/$target-" "$work" 2>&1 | tail -n 3
  rm -rf "${work:?}"
done
