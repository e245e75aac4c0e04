#!/usr/bin/env bash
# The Windows build as far as it goes now: installs the cross compiler and
# Wine where they are missing, builds with mingw-w64 in build-windows, and
# runs each test program under Wine in a Wine prefix of its own that is
# thrown away afterwards. Exits 0 when every test that is built passes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh windows
cmake -S cmake/windows -B build-windows -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-windows -j "$(nproc)"

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
prefix=$(mktemp -d)
export WINEPREFIX=$prefix WINEDEBUG=-all
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "${prefix:?}"
}
trap cleanup EXIT
"$wine" wineboot -i >/dev/null 2>&1
# Wine's Z: is the host's root.
winepath_of() { echo "Z:${1//\//\\}"; }

# A program that crashes can leave Wine with status 0: only a complete
# report counts as passed.
status=0
for test in build-windows/*_tests.exe; do
  echo "Under Wine: ${test#build-windows/}"
  report=$prefix/report.xml
  rm -f "$report"
  "$wine" "$test" --gtest_brief=1 --gtest_output="xml:$(winepath_of "$report")" || status=1
  [ -s "$report" ] || { echo "${test#build-windows/} gave no report" >&2; status=1; }
done
echo "Not built for Windows yet: datwacht.exe and the tests beside the modules, since the file services have no Win32 side (host_files-win32.cc) yet."
exit $status
