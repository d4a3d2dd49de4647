#!/usr/bin/env bash
# timed_qtest.sh [--shard K/N] TIMES PROGRAM
# Runs a Qt Test program as ctest runs it, its own output unchanged, and keeps
# its XML log in TIMES with the time each line came: a test function's entry,
# then an incident as each of its data rows ends. The test stage lists from it
# the test functions that come nearest Qt's limit for one
# (QTEST_FUNCTION_TIMEOUT, which Qt applies to each data row); Qt's own logs
# give a function's time only for all its rows together.
# With --shard K/N it runs the K-th of N shares of the program's test function
# rows (every N-th row of the program's own list, from the K-th), so that a
# program with long walks is N ctest tests, each well inside ctest's limit.
# The program's exit status is this script's: the tests alone decide pass or fail.
set -u
shard=
if [ "${1:-}" = --shard ]; then
  shard=$2
  shift 2
fi
times=$1
program=$2
mkdir -p "$(dirname "$times")"

rows=()
if [ -n "$shard" ]; then
  k=${shard%/*} n=${shard#*/}
  listed=$("$program" -datatags) || { echo "$program -datatags failed" >&2; exit 1; }
  i=0
  # Each line: "Class function[ data tag]".
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    rest=${line#* }
    function=${rest%% *}
    tag=${rest#"$function"}
    tag=${tag# }
    [ $((i % n)) -eq $((k - 1)) ] && rows+=("$function${tag:+:$tag}")
    i=$((i + 1))
  done <<<"$listed"
  if [ ${#rows[@]} -eq 0 ]; then
    echo "$program lists no test function row for shard $shard" >&2
    exit 1
  fi
fi

# Microseconds since the epoch: EPOCHREALTIME writes the locale's decimal
# separator, and the decimal-comma runs write a comma.
exec 3> >(
  {
    echo "limit_ms ${QTEST_FUNCTION_TIMEOUT:-300000}"
    while IFS= read -r line; do
      printf '%s %s\n' "${EPOCHREALTIME/[.,]/}" "$line"
    done
  } >"$times"
)
timer=$!
"$program" "${rows[@]}" -o -,txt -o /dev/fd/3,xml
status=$?
exec 3>&-
wait "$timer" 2>/dev/null
exit "$status"
