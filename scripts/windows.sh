#!/usr/bin/env bash
# The Windows build and its tests: installs the cross compiler, Wine and
# GoogleTest's sources where they are missing, builds datwacht.exe and the
# unit tests with mingw-w64 in build-windows, runs the unit tests under
# Wine, then the Linux scenarios against datwacht.exe through Wine, in the
# same drive worlds. Every Wine prefix is a throw-away folder; nothing of
# the host's own Wine is used or changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh windows

# Warnings are errors, as in the Linux build that CI makes.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDATWACHT_TESTS=ON -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build-windows -j "$(nproc)"
# The scenarios are the Linux test programs; they start datwacht.exe.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDATWACHT_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
prefix=$(mktemp -d)
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  rm -rf "${prefix:?}"
}
trap cleanup EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all
"$wine" wineboot -i >/dev/null 2>&1

# The unit tests, each program under Wine (the toolchain's emulator).
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
"$wineserver" -k 2>/dev/null || true

bash scripts/wine-scenarios.sh build-windows/datwacht.exe build/end_to_end_tests
