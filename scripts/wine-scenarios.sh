#!/usr/bin/env bash
# Runs the end-to-end scenarios against the Windows build under Wine:
#   bash scripts/wine-scenarios.sh <datwacht.exe> <end_to_end_tests binary> [gtest options]
# Boots one template prefix that every test world borrows its system from,
# then runs the (Linux-built) test binary in as many shards as there are
# processors. Exits non-zero when any shard fails, naming those shards.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 <datwacht.exe> <end_to_end_tests binary> [gtest options]" >&2
  exit 2
fi
exe=$(realpath "$1")
tests=$(realpath "$2")
shift 2
[ -f "$exe" ] || { echo "no such program: $exe" >&2; exit 2; }
[ -x "$tests" ] || { echo "no such test binary: $tests" >&2; exit 2; }
source "$(dirname "$0")/wine-paths.sh"

work=$(mktemp -d)
cleanup() {
  WINEPREFIX="${work:?}/template" "$wineserver" -k 2>/dev/null || true
  rm -rf "${work:?}"
}
trap cleanup EXIT
# Every world's Wine server leaves its socket folder (wine-XXXXXX) in
# TMPDIR, and the worlds are made there too: both go with this run's folder.
mkdir "$work/tmp"
export TMPDIR=$work/tmp

# The server writes the registry files when it ends, so it is waited for.
WINEPREFIX="$work/template" WINEDEBUG=-all "$wine" wineboot -i >/dev/null 2>&1
WINEPREFIX="$work/template" "$wineserver" -w
for file in system.reg user.reg userdef.reg .update-timestamp drive_c/windows; do
  [ -e "$work/template/$file" ] || { echo "the template prefix has no $file" >&2; exit 1; }
done

export DATWACHT_WINE_EXE=$exe DATWACHT_WINE_TEMPLATE=$work/template
shards=$(nproc)
pids=()
for ((shard = 0; shard < shards; shard++)); do
  # A scenario that hangs fails its shard instead of holding the run.
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard timeout --kill-after=10 900 \
    "$tests" --gtest_brief=1 --gtest_output="xml:$work/shard-$shard.xml" "$@" \
    >"$work/shard-$shard.out" 2>&1 &
  pids+=($!)
done
failed=()
for ((shard = 0; shard < shards; shard++)); do
  wait "${pids[$shard]}" || failed+=("$shard")
done
# A failing shard's output in full.
for ((shard = 0; shard < shards; shard++)); do
  out=$work/shard-$shard.out
  if [[ " ${failed[*]} " == *" $shard "* ]]; then
    echo "=== shard $shard"
    grep -v '^Running main() from ' "$out" || true
  fi
done
# Each skipped case with its reason, from the shards' reports; a heading
# only over a list.
skipped=$(cat "$work"/shard-*.xml 2>/dev/null | sed -n -e '/<testcase .*result="skipped"/{
  s/.*<testcase name="\([^"]*\)".*classname="\([^"]*\)".*/  \2.\1/
  N
  s/\n.*&#x0A;\([^"]*\)".*/: \1/
  s/&apos;/'"'"'/g
  s/&quot;/"/g
  p
}' | sort)
if [ -n "$skipped" ]; then
  echo "Skipped:"
  echo "$skipped"
fi
failed_cases=$(grep -h '^\[  FAILED  \]' "$work"/shard-*.out | grep ' ms)$' | sort || true)
if [ -n "$failed_cases" ]; then
  echo "Failed:"
  echo "$failed_cases"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed under Wine: shard(s) ${failed[*]} of $shards" >&2
  exit 1
fi
echo "Every shard passed under Wine ($shards shards)."
