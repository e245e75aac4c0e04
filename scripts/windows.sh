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

# Folders the user configured keep their build type (RelWithDebInfo, the
# build's default, for new ones); the toolchain is set when the folder is
# made. Warnings are errors, as in the Linux build that CI makes.
if [ -f build-windows/CMakeCache.txt ]; then
  cmake -S . -B build-windows -DDATWACHT_TESTS=ON -DCMAKE_CXX_FLAGS=-Werror >/dev/null
else
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DDATWACHT_TESTS=ON -DCMAKE_CXX_FLAGS=-Werror >/dev/null
fi
cmake --build build-windows -j "$(nproc)"
# The scenarios are the Linux test programs; they start datwacht.exe.
cmake -S . -B build -DDATWACHT_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"

source scripts/wine-paths.sh
work=$(mktemp -d)
prefix=$work/prefix
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null || true
  rm -rf "${work:?}"
}
trap cleanup EXIT
# Each Wine server makes its socket folder (wine-XXXXXX) in TMPDIR, and
# leaves it there: so TMPDIR is a folder of this run's own.
mkdir "$prefix" "$work/tmp"
export WINEPREFIX=$prefix WINEDEBUG=-all TMPDIR=$work/tmp
"$wine" wineboot -i >/dev/null 2>&1

# The unit tests, each program under Wine (the toolchain's emulator).
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
"$wineserver" -k 2>/dev/null || true

bash scripts/wine-scenarios.sh build-windows/datwacht.exe build/end_to_end_tests
