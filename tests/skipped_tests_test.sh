#!/usr/bin/env bash
# scripts/skipped-tests.sh on JUnit files of the form CTest writes: each
# skipped case with GoogleTest's reason, its escapes undone; a case skipped
# without one, a case CTest disabled, and a passed case whose output looks
# like a skip. Then a run without skips, and no file at all.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/scripts/skipped-tests.sh"
work=$(mktemp -d)
trap 'rm -rf "${work:?}"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# A case as CTest writes it: its name, its status, the <skipped> element (or
# nothing) and the lines of its output.
testcase() {
  local name=$1 status=$2 skipped=$3
  shift 3
  printf '\t<testcase name="%s" classname="%s" time="0.01" status="%s">\n' "$name" "$name" "$status"
  [ -n "$skipped" ] && printf '\t\t%s\n' "$skipped"
  if [ $# -gt 0 ]; then
    printf '\t\t<system-out>Running main() from ./googletest/src/gtest_main.cc\n'
    printf '%s\n' "$@"
    printf '</system-out>\n'
  fi
  printf '\t</testcase>\n'
}
suite() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)"\n\ttests="4"\n\t>\n'
  cat
  printf '</testsuite>\n'
}
regex='<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>'

{
  testcase A.Passes run "" "[ RUN      ] A.Passes" "/src/a_test.cc:3: Skipped" \
    "[       OK ] A.Passes (0 ms)"
  testcase B.NeedsRoot notrun "$regex" "[ RUN      ] B.NeedsRoot" \
    "/srv/project/src/b_test.cc:147: Skipped" "only root &amp; \"Wine\" may &lt;write&gt; here" \
    "[  SKIPPED ] B.NeedsRoot (0 ms)" "[  SKIPPED ] 1 test, listed below:" \
    "[  SKIPPED ] B.NeedsRoot"
  testcase Lines/C.TwoLines/1 notrun "$regex" "[ RUN      ] Lines/C.TwoLines/1" \
    "/srv/project/tests/c_test.cc:20: Skipped" "first line" "" "second line" \
    "[  SKIPPED ] Lines/C.TwoLines/1 (1 ms)"
  testcase D.NoReason notrun "$regex" "[ RUN      ] D.NoReason" "/srv/project/tests/d_test.cc:5: Skipped" \
    "" "[  SKIPPED ] D.NoReason (0 ms)"
  testcase E.Disabled disabled '<skipped message="Disabled"/>'
} | suite >"$work/skips.xml"

expected='Skipped tests (4), each with its reason:
  B.NeedsRoot (b_test.cc:147)
      only root & "Wine" may <write> here
  Lines/C.TwoLines/1 (c_test.cc:20)
      first line
      second line
  D.NoReason (d_test.cc:5)
      (no reason given)
  E.Disabled
      Disabled'
actual=$(bash "$script" "$work/skips.xml") || fail "status $? on a file with skips"
[ "$actual" = "$expected" ] || fail "with skips, printed:
$actual"

testcase A.Passes run "" "[ RUN      ] A.Passes" "[       OK ] A.Passes (0 ms)" | suite >"$work/none.xml"
actual=$(bash "$script" "$work/none.xml") || fail "status $? on a file without skips"
[ "$actual" = "No test was skipped." ] || fail "without skips, printed: $actual"

status=0
bash "$script" "$work/absent.xml" 2>"$work/error" || status=$?
[ $status -eq 1 ] || fail "status $status without a file"
grep -q 'no test results in' "$work/error" || fail "no word without a file"
echo "passed"
