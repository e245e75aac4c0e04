#!/usr/bin/env bash
# Builds the program and runs it on a demo folder in a throw-away world.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDATWACHT_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target datwacht >/dev/null
world=$(mktemp -d)
trap 'rm -rf "$world"' EXIT
mkdir -p "$world/drive_c/START" "$world/drive_e/KAZAA" "$world/prefix/dosdevices"
ln -s "$world/drive_c" "$world/prefix/dosdevices/c:"
ln -s "$world/drive_e" "$world/prefix/dosdevices/e:"
cd "$world/drive_c/START"
WINEPREFIX="$world/prefix" "$OLDPWD/build/datwacht" 'E:\KAZAA' /nokill || true
