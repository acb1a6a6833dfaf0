#!/usr/bin/env bash
# Runs the built-in self-test ("brevane --test") from a scratch copy of the
# run folder and checks the exit status, the result file, the summary on
# standard output and that the player's high scores come back byte for byte.
# Three starts are checked:
#   interrupted  an earlier self-test was cut short: its backup of the
#                player's file is left behind, its own table in the file's
#                place; the self-test puts the player's file back first, then
#                runs as after a normal start (it goes through all a normal
#                start does and more)
#   killed       a self-test killed while it held the table aside, a save of
#                another copy of the game having been refused while it ran
#                and another made after it died: every run saved since is kept
#   normal       the player's file in place and no backup (the sanitizer check
#                runs this one on its own build, scripts/test-asan.sh)
# By default interrupted and killed; "all" runs the three.
# SELFTEST_ENV, when set, holds VAR=value words for the game's environment
# only (not the display's), for example a library to preload. With
# SELFTEST_UNTIMED=1 (a sanitizer's slowed build) the check that a full map's
# frame fits in the frame time may fail: it is reported, and not counted.
# Usage: scripts/test-selftest.sh [--scenario interrupted|killed|normal|all] [build-dir]
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/lib/checks.sh
scenarios="interrupted killed"
if [ "${1:-}" = --scenario ]; then
    case "${2:-}" in
    interrupted | killed | normal) scenarios=$2 ;;
    all) scenarios="normal interrupted killed" ;;
    *)
        echo "usage: scripts/test-selftest.sh [--scenario interrupted|killed|normal|all] [build-dir]" >&2
        exit 2
        ;;
    esac
    shift 2
fi
build_dir=$(realpath -ms "${1:-build}")
run_dir="$build_dir/run"

# Every check of the three batches, when all of them can run.
EXPECTED_CHECKS=212
FRAME_TIME_CHECK="a frame with a full map fits in the frame time"

if [ ! -x "$run_dir/brevane" ]; then
    echo "test-selftest: FAILED: no game binary in $run_dir (build first)"
    exit 1
fi

scratch_folder work brevane-selftest

failed=0
fail() {
    echo "test-selftest: FAILED ($1): $2"
    failed=1
}

# A player's table with a Windows line ending and no line feed at the end:
# it must come back exactly as it was, not as the game would rewrite it.
player_scores() {
    printf 'name,seeds,levels,time\nPLR,12,3,95.50\r\nOLD,9,1,120.25\n7,0,33.00'
}

# run_selftest NAME: runs the self-test in $work/NAME and checks its outputs.
run_selftest() {
    local name=$1 dir="$work/$1"
    local started=$SECONDS
    # shellcheck disable=SC2086 # SELFTEST_ENV is a list of words
    (cd "$dir" && one_timed_selftest timeout 900 "$repo/scripts/with-display.sh" \
        env ${SELFTEST_ENV:-} ./brevane --test >"$dir/stdout.txt" 2>"$dir/stderr.txt")
    local status=$?
    echo "test-selftest: $name run took $((SECONDS - started)) s, exit status $status"

    local summary
    summary=$(grep '^testing complete! ' "$dir/stdout.txt")
    local passed failed_checks
    passed=$(echo "$summary" | sed -n 's/^testing complete! \([0-9]*\) passed, \([0-9]*\) failed$/\1/p')
    failed_checks=$(echo "$summary" | sed -n 's/^testing complete! \([0-9]*\) passed, \([0-9]*\) failed$/\2/p')

    # What may fail: the frame-time check, in a build slowed on purpose.
    local allowed=0
    if [ -n "${SELFTEST_UNTIMED:-}" ] && grep -q "test: $FRAME_TIME_CHECK result: failed" "$dir/brevane.log"; then
        allowed=1
        echo "test-selftest: $name: \"$FRAME_TIME_CHECK\" failed in this slowed build, not counted:" \
            "$(grep -ho 'average ms per frame: .*' "$dir/brevane.log" | head -n 1)"
    fi
    if [ -z "$passed" ] || [ -z "$failed_checks" ]; then
        fail "$name" "no \"testing complete! N passed, M failed\" line on standard output"
        passed=0
        failed_checks=-1
    fi
    if ! grep -qx 'testing log saved to brevane.log' "$dir/stdout.txt"; then
        fail "$name" "no \"testing log saved to brevane.log\" line on standard output"
    fi
    if [ "$status" -ne "$allowed" ]; then
        fail "$name" "exit status $status (the number of failed checks)"
    fi
    if [ "$status" -ne "$failed_checks" ]; then
        fail "$name" "exit status $status differs from the $failed_checks failed checks reported"
    fi
    local total=$((passed + failed_checks))
    if [ "$total" -ne "$EXPECTED_CHECKS" ]; then
        fail "$name" "$total checks ran, expected $EXPECTED_CHECKS"
    fi
    if [ ! -f "$dir/gametests_results.txt" ]; then
        fail "$name" "no gametests_results.txt"
    elif [ "$(cat "$dir/gametests_results.txt")" != "$total $allowed" ]; then
        fail "$name" "gametests_results.txt reads \"$(cat "$dir/gametests_results.txt")\", expected \"$total $allowed\""
    fi
    if [ -e "$dir/highscores.csv.testbackup" ]; then
        fail "$name" "the backup of the player's high scores was left behind"
    fi
    if [ "$failed" -ne 0 ]; then
        echo "--- failed checks ($name):"
        grep -h 'result: failed' "$dir/brevane.log" "$dir/stdout.txt" | sed 's/^/    /'
        echo "--- standard error ($name):"
        sed 's/^/    /' "$dir/stderr.txt"
    fi
}

# A player's high-score file is in place.
normal() {
    mkdir -p "$work/normal"
    cp -r "$run_dir/." "$work/normal/"
    rm -f "$work/normal/brevane.log" "$work/normal/gametests_results.txt" \
        "$work/normal/highscores.csv.testbackup"
    player_scores >"$work/normal/highscores.csv"
    run_selftest normal
    if ! cmp -s "$work/expected.csv" "$work/normal/highscores.csv"; then
        fail normal "the player's highscores.csv is not byte-for-byte the same afterwards"
    fi
}

# An earlier self-test was interrupted: its copy of the table is in
# highscores.csv and the player's file waits in the backup.
interrupted() {
    mkdir -p "$work/interrupted"
    cp -r "$run_dir/." "$work/interrupted/"
    rm -f "$work/interrupted/brevane.log" "$work/interrupted/gametests_results.txt"
    printf 'name,seeds,levels,time\nTST,20,0,1.00\n' >"$work/interrupted/highscores.csv"
    player_scores >"$work/interrupted/highscores.csv.testbackup"
    run_selftest interrupted
    if ! cmp -s "$work/expected.csv" "$work/interrupted/highscores.csv"; then
        fail interrupted "the player's high scores were not restored from the leftover backup"
    fi
}

# A self-test killed while the player's table is aside. While it runs (held
# still with SIGSTOP), a save of another copy must fail rather than go into
# the checks' table; once it is dead, a save goes into the player's table,
# which the next self-test then keeps byte for byte.
killed() {
    stress="$build_dir/bin/savestress"
    [ -x "$stress" ] || fail killed "no $stress (build the tools first)"
    killed="$work/killed"
    mkdir -p "$killed"
    cp -r "$run_dir/." "$killed/"
    rm -f "$killed/brevane.log" "$killed/gametests_results.txt"
    player_scores >"$killed/highscores.csv"
    (cd "$killed" && BREVANE_PLATFORM=headless exec ./brevane --test >"$killed/first-run.txt" 2>&1) &
    selftest=$!
    for _ in $(seq 200); do
        [ -e "$killed/highscores.csv.testbackup" ] && break
        sleep 0.05
    done
    # Stopped where it stands, the self-test holds the table aside as long as the
    # other copy's save waits for it.
    kill -STOP "$selftest" 2>/dev/null
    if [ ! -e "$killed/highscores.csv.testbackup" ]; then
        fail killed "the self-test did not set the player's table aside"
    elif "$stress" --one "$killed" 50; then
        fail killed "another copy saved a run while the self-test held the table aside"
    fi
    kill -KILL "$selftest" 2>/dev/null
    wait "$selftest" 2>/dev/null
    "$stress" --one "$killed" 40 || fail killed "a save after the killed self-test failed"
    {
        printf 'name,seeds,levels,time\nONE,40,1,1.25\nPLR,12,3,95.50\n'
        printf 'OLD,9,1,120.25\n---,7,0,33.00\n'
    } >"$work/expected-killed.csv"
    if ! cmp -s "$work/expected-killed.csv" "$killed/highscores.csv"; then
        fail killed "after the killed self-test the table is not the player's with the new run:
    $(cat "$killed/highscores.csv")"
    fi
    run_selftest killed
    if ! cmp -s "$work/expected-killed.csv" "$killed/highscores.csv"; then
        fail killed "the self-test did not keep the player's table with the run saved since"
    fi
}

player_scores >"$work/expected.csv"
for scenario in $scenarios; do
    "$scenario"
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "test-selftest: passed ($EXPECTED_CHECKS checks; $scenarios; the player's high scores kept)"
exit 0
