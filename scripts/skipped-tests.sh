#!/usr/bin/env bash
# Lists the skipped tests of a CTest run with each one's reason, read from
# the JUnit file that `ctest --output-junit FILE` wrote. CTest's summary
# names a skipped test but not why; GoogleTest prints the reason in the
# test's own output ("file.cc:12: Skipped", the message, "[  SKIPPED ]").
# Usage: skipped-tests.sh JUNIT_FILE
set -euo pipefail
results=${1:?usage: skipped-tests.sh JUNIT_FILE}
if [ ! -r "$results" ]; then
  echo "skipped-tests.sh: no test results in $results" >&2
  exit 1
fi

awk '
  function unescape(text,    out, code) {
    out = ""
    while (match(text, /&(#[0-9]+|#x[0-9A-Fa-f]+|[a-z]+);/)) {
      out = out substr(text, 1, RSTART - 1)
      code = substr(text, RSTART + 1, RLENGTH - 2)
      if (code == "lt") out = out "<"
      else if (code == "gt") out = out ">"
      else if (code == "amp") out = out "&"
      else if (code == "quot") out = out "\""
      else if (code == "apos") out = out "\047"
      else if (code ~ /^#x/) out = out sprintf("%c", hex(substr(code, 3)))
      else if (code ~ /^#/) out = out sprintf("%c", substr(code, 2) + 0)
      else out = out "&" code ";"
      text = substr(text, RSTART + RLENGTH)
    }
    return out text
  }
  function hex(digits,    value, i) {
    value = 0
    for (i = 1; i <= length(digits); i++)
      value = value * 16 + index("0123456789abcdef", tolower(substr(digits, i, 1))) - 1
    return value
  }
  function attribute(line, key) {
    if (!match(line, " " key "=\"[^\"]*\"")) return ""
    return unescape(substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4))
  }
  /<testcase / {
    name = attribute($0, "name"); skipped = 0; note = ""; reason = ""; where = ""; reading = 0
  }
  /<skipped/ { skipped = 1; note = attribute($0, "message") }
  {
    line = $0
    sub(/^[ \t]*<system-out>/, "", line)
    if (reading && line ~ /^\[  SKIPPED \]/) reading = 0
    else if (reading) {
      line = unescape(line)
      if (line != "") reason = reason "      " line "\n"
    } else if (line ~ /: Skipped$/) {
      reading = 1
      where = line
      sub(/: Skipped$/, "", where)
      sub(/.*\//, "", where)
    }
  }
  /<\/testcase>/ {
    if (!skipped) next
    count++
    if (reason == "") {
      if (note == "" || note == "SKIP_REGULAR_EXPRESSION_MATCHED") reason = "      (no reason given)\n"
      else reason = "      " note "\n"
    }
    listed = listed "  " name (where != "" ? " (" where ")" : "") "\n" reason
  }
  END {
    if (count == 0) print "No test was skipped."
    else printf "Skipped tests (%d), each with its reason:\n%s", count, listed
  }
' "$results"
