#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of
# seconds (default 10) from its seed corpus in fuzz/corpus/<target>, one after
# the other; prints how many inputs each ran, and how many a second.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDATWACHT_FUZZ=ON -DDATWACHT_TESTS=ON -DDATWACHT_SANITIZE=address,undefined >/dev/null
# Only the fuzzers: the tests are gcc's to build.
targets=()
for source in fuzz/*_fuzzer.cc; do targets+=("$(basename "$source" .cc)"); done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}" >/dev/null
# AddressSanitizer finds the same overflows, uses after free and leaks
# without recording where each block was allocated and freed; those stacks
# only fill a report, and taking them at every allocation costs the world
# fuzzers about a twentieth of their time. A crash found here is reported in
# full by running its input again without this setting, as in
#   build-fuzz/fuzz/command_shell_fuzzer build-fuzz/command_shell_fuzzer-crash-...
# (ASAN_OPTIONS given from outside come after it, and win.)
export ASAN_OPTIONS="malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT
for target in "${targets[@]}"; do
  # The corpus grows in a copy; the fuzzer's worlds go beside it (in a tmpfs
  # where the fuzzer can mount one), not into the corpus.
  rm -rf "${work:?}"/*
  mkdir "$work/corpus"
  cp -r "fuzz/corpus/$target"/. "$work/corpus"/ 2>/dev/null || true
  # A crashing input is kept beside the build, not in the throw-away folder.
  status=0
  TMPDIR=$work "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$PWD/build-fuzz/$target-" "$work/corpus" >"$work/log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $target failed ($status)"
    tail -n 40 "$work/log"
    exit "$status"
  fi
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  echo "== $target: $inputs inputs in $seconds s, $rate inputs a second"
done
