#!/usr/bin/env bash
# slowest_tests.sh BUILD_DIR [COUNT]
# After a ctest run in BUILD_DIR (with --output-junit test-junit.xml, the window
# tests run through timed_qtest.sh, which keeps each program's XML log with the
# time each line came): lists the COUNT tests (default 15) that came
# nearest their time limits, with the time each took and its share of the limit:
# each Qt test function's data row against Qt's per-function limit, each ctest
# test (a window test program as a whole, an engine test) against its ctest
# TIMEOUT. A test creeping toward its limit shows here long before a slower
# machine stops it. It only reports; pass or fail is the tests' own.
set -u
build=$1
count=${2:-15}
cd "$build" || exit 0

{
  # Qt test function rows: "<row name>\t<seconds>\t<limit seconds>".
  for f in test-times/*.tsv; do
    [ -f "$f" ] || continue
    awk -v prog="$(basename "$f" .tsv)" '
      NR == 1 && $1 == "limit_ms" { limit = $2 / 1000; next }
      { t = $1; sub(/^[0-9]+ +/, "") }
      /^<TestFunction name="/ { fn = $0; sub(/^<TestFunction name="/, "", fn); sub(/">$/, "", fn); from = t; next }
      /^<\/TestFunction>/ { fn = ""; next }
      fn != "" && /^<Incident / {
        if (/\/>$/) { printf "function\t%s: %s()\t%.2f\t%g\n", prog, fn, (t - from) / 1e6, limit; from = t }
        else { ended = t; tagged = 1 }
        next
      }
      tagged && /<DataTag>/ {
        tag = $0; sub(/.*<!\[CDATA\[/, "", tag); sub(/\]\]>.*/, "", tag)
        printf "function\t%s: %s(%s)\t%.2f\t%g\n", prog, fn, tag, (ended - from) / 1e6, limit
        from = ended; tagged = 0
      }
      END { if (fn != "") printf "unfinished\t%s: %s, a row after %.1f s\t-\t%g\n", prog, fn, (t - from) / 1e6, limit }
    ' "$f"
  done
  # ctest tests: their time from the junit file, their limit from ctest itself.
  if [ -f test-junit.xml ]; then
    ctest --show-only=json-v1 2>/dev/null | awk '
      /^      "name" : / { test = $0; sub(/^[^:]*: "/, "", test); sub(/",?$/, "", test) }
      /"name" : "TIMEOUT"/ { wantTimeout = 1; next }
      wantTimeout && /"value" :/ { v = $0; sub(/^[^:]*: /, "", v); printf "timeout\t%s\t%g\n", test, v; wantTimeout = 0 }
    '
    grep -o '<testcase name="[^"]*" classname="[^"]*" time="[^"]*"' test-junit.xml |
      sed -E 's/<testcase name="([^"]*)" classname="[^"]*" time="([^"]*)"/time\t\1\t\2/'
  fi
} | awk -F '\t' -v count="$count" '
  $1 == "function" { kind[++n] = "test function"; what[n] = $2; secs[n] = $3; limit[n] = $4; next }
  $1 == "unfinished" { print "  did not finish: " $2 " (limit " $4 " s)"; next }
  $1 == "timeout" { timeout[$2] = $3; next }
  $1 == "time" { kind[++n] = "ctest test"; what[n] = $2; secs[n] = $3; limit[n] = $2; byName[n] = 1; next }
  END {
    for (i = 1; i <= n; i++) {
      if (byName[i]) limit[i] = (what[i] in timeout) ? timeout[what[i]] : 1500
      if (limit[i] > 0) printf "%.6f\t%s\t%s\t%.1f\t%g\n", secs[i] / limit[i], kind[i], what[i], secs[i], limit[i]
    }
  }
' | sort -t "$(printf '\t')" -k1,1gr | head -n "$count" |
  awk -F '\t' 'BEGIN { print "Slowest tests against their time limits:" }
    { printf "  %5.1f %% of %4g s  %6.1f s  %-13s %s\n", 100 * $1, $5, $4, $2, $3 }'
