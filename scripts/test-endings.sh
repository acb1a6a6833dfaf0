#!/usr/bin/env bash
# How the game ends, and the log it keeps, when it is stopped from outside or
# started where it cannot write, on the headless platform (no display needed):
#   - SIGTERM, SIGINT and SIGHUP end the game as a quit does: exit status 0
#     and the log closed with its end banner;
#   - a second copy started in the same folder writes a log of its own
#     (brevane.2.log, named on the first line of its standard error), and
#     the first copy's log stays whole;
#   - an installed copy (a scratch prefix) started where it can write no log
#     (its state folder cannot be made, the working folder is /proc) plays on
#     without one and says so once on standard error.
# Usage: scripts/test-endings.sh [build-dir]   (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -ms "${1:-build}")
run_dir="$build_dir/run"
if [ ! -x "$run_dir/brevane" ]; then
    echo "test-endings: FAILED: no game binary in $run_dir (build first)"
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-endings-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
    echo "test-endings: FAILED: $*"
    failures=$((failures + 1))
}
export BREVANE_PLATFORM=headless

# start NAME DIR [COMMAND]: starts the game (or COMMAND) in DIR with its
# output in $work/NAME.out and .err; its process id in $started.
start() {
    local name=$1 dir=$2 command=${3:-./brevane}
    (cd "$dir" && exec "$command" >"$work/$name.out" 2>"$work/$name.err") &
    started=$!
    pids+=("$started")
}

# playing LOG: waits until the log shows the game's sprites loaded, that is
# the game in its frame loop; false after 20 s.
playing() {
    local loaded
    for _ in $(seq 200); do
        loaded=$(grep -c 'successful!' "$1" 2>/dev/null)
        [ "${loaded:-0}" -ge 5 ] && return 0
        sleep 0.1
    done
    return 1
}

# ends PID SIGNAL WHAT: sends the signal and checks that the game ended with
# status 0 within 10 s.
ends() {
    local pid=$1 signal=$2 what=$3
    kill "-$signal" "$pid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "$what: still running 10 s after SIG$signal"
        kill -KILL "$pid"
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$what: exit status $status after SIG$signal, expected 0"
}

closed() {
    [ "$(tail -n 2 "$1" 2>/dev/null | head -n 1)" = "---brevane log end---" ]
}

game() {
    local dir="$work/$1"
    mkdir -p "$dir"
    cp -r "$run_dir/." "$dir/"
    rm -f "$dir"/brevane*.log "$dir/highscores.csv"
    echo "$dir"
}

# 1. Each quitting signal ends the game as a quit does.
for signal in TERM INT HUP; do
    dir=$(game "signal-$signal")
    start "signal-$signal" "$dir"
    pid=$started
    if ! playing "$dir/brevane.log"; then
        fail "SIG$signal: the game did not start playing"
        continue
    fi
    ends "$pid" "$signal" "SIG$signal"
    closed "$dir/brevane.log" || fail "SIG$signal: the log has no end banner"
done

# 2. Two copies in one folder: each keeps a log of its own.
dir=$(game copies)
start first "$dir"
first=$started
if playing "$dir/brevane.log"; then
    start second "$dir"
    second=$started
    playing "$dir/brevane.2.log" || fail "the second copy wrote no brevane.2.log"
    said=$(head -n 1 "$work/second.err")
    [ "$said" = "brevane: brevane.log is another copy's log; this copy writes its log to brevane.2.log" ] ||
        fail "the second copy's first line of standard error is \"$said\""
    ends "$second" TERM "the second copy"
    ends "$first" TERM "the first copy"
    for log in brevane.log brevane.2.log; do
        runs=$(grep -c -- '---brevane log start---' "$dir/$log" 2>/dev/null)
        [ "${runs:-0}" -eq 1 ] || fail "$log does not hold exactly one run"
        closed "$dir/$log" || fail "$log has no end banner"
    done
else
    fail "the first copy did not start playing"
fi

# 3. An installed copy with nowhere to write its log plays on without one.
prefix="$work/prefix"
if cmake --install "$build_dir" --prefix "$prefix" >/dev/null; then
    mkdir -p "$work/home"
    (cd /proc && exec env -u XDG_DATA_HOME HOME="$work/home" XDG_STATE_HOME=/dev/null/state \
        "$prefix/bin/brevane" >"$work/installed.out" 2>"$work/installed.err") &
    installed=$!
    pids+=("$installed")
    sleep 3
    if kill -0 "$installed" 2>/dev/null; then
        ends "$installed" TERM "the installed copy without a log"
    else
        wait "$installed"
        fail "the installed copy without a log ended by itself with status $?"
    fi
    [ "$(grep -c 'playing on without one' "$work/installed.err")" -eq 1 ] ||
        fail "the installed copy did not say once that it plays without a log: $(cat "$work/installed.err")"
    [ -d "$work/home/.local/share/brevane" ] || fail "the installed copy did not make its data folder"
else
    fail "cmake --install into $prefix"
fi

if [ "$failures" -ne 0 ]; then
    for err in "$work"/*.err; do
        [ -s "$err" ] && sed "s|^|  $(basename "$err"): |" "$err"
    done
    exit 1
fi
echo "test-endings: passed (three signals, two copies, an installed copy without a log)"
