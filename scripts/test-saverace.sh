#!/usr/bin/env bash
# Two processes save high scores into one table as fast as they can while a
# third reads it over and over (tools/savestress), as two copies of the game
# started in the same folder would. Every read must be a whole table of rows
# that the saves wrote, best first, holding every row that still ranks; at the
# end the table must be the ten best of all the runs, no save may have
# failed, and no temporary file may be left.
#
#   SAVERACE_RUNS=1000 scripts/test-saverace.sh   more runs per saver (default 400)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${SAVERACE_RUNS:-400}

cmake --build "$build" --target savestress >/dev/null || exit 1
stress="$build/bin/savestress"

work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-saverace-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "saverace: $*"
    failures=$((failures + 1))
}

"$stress" --prepare "$work" || exit 1
"$stress" --watch "$work" >"$work/reads.txt" &
reader=$!
"$stress" --race "$work" 0 "$runs" >"$work/saver0.txt" &
saver0=$!
"$stress" --race "$work" 1 "$runs" >"$work/saver1.txt" &
saver1=$!
wait "$saver0" || fail "saver 0: $(cat "$work/saver0.txt")"
wait "$saver1" || fail "saver 1: $(cat "$work/saver1.txt")"
touch "$work/done"
wait "$reader" || fail "reader: $(cat "$work/reads.txt")"
final=$("$stress" --final "$work") || fail "at the end: $final"
leftovers=$(cd "$work" && ls -A | grep -c '^highscores\.csv\.tmp')
[ "$leftovers" -eq 0 ] || fail "$leftovers temporary files left: $(ls -A "$work")"

if [ $failures -ne 0 ]; then
    grep -h 'high scores' "$work/brevane.log" 2>/dev/null | sed 's/^/    log: /'
    cp -r "$work" "$build/saverace-failure"
    echo "saverace: FAILED; the folder is kept in $build/saverace-failure"
    exit 1
fi
echo "saverace: passed: two savers, $runs runs each, saved $(cat "$work/saver0.txt") and" \
     "$(cat "$work/saver1.txt") times; $(cat "$work/reads.txt") reads, every one a whole table"
