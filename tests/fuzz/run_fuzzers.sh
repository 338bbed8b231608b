#!/bin/sh
# Runs every fuzzer for a bounded time, all at once, from the stored seeds. New inputs go to a
# scratch corpus in the build directory, never into the source tree. A broken invariant, a
# sanitizer report or an input that hangs leaves its input in <build>/fuzz-work/<target>/ and
# fails the run.
#   run_fuzzers.sh BUILD_DIR [SECONDS]
set -u
build=$(cd "$1" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
targets="real_text line_editor whole_run"

cpus=$(nproc)
workers=$((cpus / 4))
[ "$workers" -lt 1 ] && workers=1
[ "$workers" -gt 4 ] && workers=4

for target in $targets; do
  work="$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  dict=""
  [ -f "$here/$target.dict" ] && dict="-dict=$here/$target.dict"
  # shellcheck disable=SC2086
  (cd "$work" &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "$build/tests/fuzz/${target}_fuzzer" -fork="$workers" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/" $dict \
      corpus "$here/corpus/$target" >log 2>&1
    echo $? >status) &
done
wait

failed=0
for target in $targets; do
  work="$build/fuzz-work/$target"
  status=$(cat "$work/status" 2>/dev/null || echo "?")
  runs=$(grep -o '^#[0-9]*' "$work/log" | tail -1 | tr -d '#')
  seeds=$(find "$here/corpus/$target" -type f | wc -l)
  found=$(find "$work/corpus" -type f | wc -l)
  echo "fuzz $target: ${runs:-0} executions, $seeds seeds, $found inputs in the scratch corpus, status $status"
  if [ "$status" != 0 ]; then
    failed=1
    echo "fuzz $target FAILED; the input is in $work:"
    find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
      -o -name 'leak-*' \) -printf '%f\n' | sort
    report=$(grep -E 'invariant broken|ERROR: |runtime error|SUMMARY' "$work/log" | head -20)
    if [ -n "$report" ]; then echo "$report"; else tail -5 "$work/log"; fi
  fi
done
exit "$failed"
