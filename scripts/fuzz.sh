#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 10) from its seed corpus in fuzz/corpus/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDATWACHT_FUZZ=ON -DDATWACHT_SANITIZE=address,undefined >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null
for source in fuzz/*_fuzzer.cc; do
  target=$(basename "$source" .cc)
  corpus=fuzz/corpus/$target
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $target ($seconds s)"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
