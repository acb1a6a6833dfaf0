#!/usr/bin/env bash
# End-to-end test through the real window, as a player would: start the game
# from a copy of the run folder, press keys on the title screen and in the
# forest, quit with Escape, then check the exit status and the log.
# Usage: scripts/test-e2e.sh [build-dir]   (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/checks.sh
build_dir=$(realpath -ms "${1:-build}")
use_display

fail() {
    echo "e2e: FAILED: $*"
    [ -f "$work/brevane.log" ] && sed 's/^/e2e log: /' "$work/brevane.log" | tail -n 40
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    exit 1
}

run_dir="$build_dir/run"
[ -x "$run_dir/brevane" ] || {
    echo "e2e: FAILED: no game binary in $run_dir (build first)"
    exit 1
}
scratch_folder work brevane-e2e
cp -r "$run_dir/." "$work/"
rm -f "$work/brevane.log" "$work/highscores.csv"

shots="$build_dir/screenshots"
mkdir -p "$shots"

cd "$work"
# The run is recorded as well: however its keys were timed against the
# window, its recording must replay it exactly (checked at the end).
./brevane --record "$work/run.bvrec" >"$work/stdout.txt" 2>"$work/stderr.txt" &
game_pid=$!

wid=$(timeout 20 xdotool search --sync --name '^brevane$' | head -n 1)
[ -n "$wid" ] || fail "the game window did not appear"
timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the game window"
sleep 1
import -window root "$shots/e2e-title.png" 2>/dev/null

key() {
    xdotool key --delay 120 "$@"
}

# Title screen: walk the menu down and back up, then play.
key s s w w
sleep 0.3
key p
# Give the forest time to be planned and built.
sleep 3
# A full turn on the spot, then one hop forward.
key d d d d
sleep 0.3
key w
sleep 0.5
import -window root "$shots/e2e-play.png" 2>/dev/null
key Escape

wait_for_exit() {
    local seconds=$1
    for _ in $(seq $((seconds * 10))); do
        kill -0 "$game_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

died=no
if ! wait_for_exit 3; then
    # The hop may have flown into a tree: the death screen ignores Escape.
    # Enter initials, go back to the title screen and quit from there.
    died=yes
    sleep 1.2
    import -window root "$shots/e2e-death.png" 2>/dev/null
    key e 2 e Return
    sleep 0.3
    key space
    sleep 0.5
    key Escape
    wait_for_exit 5 || fail "the game did not end after Escape"
fi

wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "exit status $status (stderr: $(cat "$work/stderr.txt"))"

log="$work/brevane.log"
[ -f "$log" ] || fail "no brevane.log written"
loaded=$(grep -c 'successful!' "$log")
[ "$loaded" -ge 5 ] || fail "expected the five sprites to load, log shows $loaded successful loads"
if grep -q 'Error' "$log"; then
    fail "the log reports an error"
fi
if [ "$died" = yes ]; then
    grep -q '^E2E,' "$work/highscores.csv" 2>/dev/null ||
        fail "the owl died but the run was not saved with its initials"
fi

[ -f "$work/run.bvrec" ] || fail "the run's recording was not written"
verified=$(./brevane --replay "$work/run.bvrec" --verify 2>&1)
case "$verified" in
verified:*) ;;
*) fail "the run's recording does not replay exactly: $verified" ;;
esac

echo "e2e: passed (owl died during play: $died; the recording replays: $verified; screenshots in $shots)"
exit 0
