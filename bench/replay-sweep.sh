#!/usr/bin/env bash
# How often a recorded run goes out of sync when it is replayed: the figures
# of recordings and replays (not part of the test command).
#
#   bench/replay-sweep.sh [--runs N] [--browser N] [--window N] [--keys N] [build-dir]
#
# - headless: N runs (10000 by default) played by the made-up player with as
#   many seeds, split over one replay_bench process a core, each recorded and
#   verified headless;
# - browser: the first of those recordings (200 by default) verified in the
#   page (build-web/, scripts/web.sh) in headless Chromium;
# - window: as many replayed in the game's window (--replay FILE --fast)
#   under Xvfb;
# - keys: runs (20 by default) played in the window with real key presses
#   (xdotool), each recorded by the game and verified headless.
# Each part prints its count of runs out of sync; 0 for none is the aim.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=10000
browser=200
window=200
keys=20
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) runs=$2; shift 2 ;;
    --browser) browser=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    *) break ;;
    esac
done
build_dir=$(realpath -ms "${1:-build}")
jobs=$(nproc)
work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-sweep-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

# --- headless ----------------------------------------------------------------
echo "== headless: $runs runs over $jobs processes"
started=$(date +%s)
per=$(((runs + jobs - 1) / jobs))
for ((job = 0; job < jobs; ++job)); do
    first=$((1 + job * per))
    count=$((runs - job * per < per ? runs - job * per : per))
    [ "$count" -gt 0 ] || continue
    mkdir -p "$work/job$job"
    cp -r "$build_dir/run/Resources" "$build_dir/run/bv-font.ttf" "$work/job$job/"
    keep=()
    [ "$first" -le "$((browser > window ? browser : window))" ] && keep=(--keep "$work/kept")
    (cd "$work/job$job" && env -u DISPLAY "$build_dir/bin/replay_bench" --runs "$count" \
        --seed "$first" "${keep[@]}" >"$work/job$job.out" 2>&1) &
done
wait
grep -h "out of sync at\|did not end" "$work"/job*.out
grep -h "^replay_bench: [0-9]* runs" "$work"/job*.out |
    awk '{ runs += $2; sync += $8 } END { printf "headless: %d runs, %d out of sync\n", runs, sync }'
grep -qh "[1-9][0-9]* out of sync" "$work"/job*.out && status=1
echo "== headless took $(($(date +%s) - started)) s"

kept=$(ls "$work/kept"/*.bvrec 2>/dev/null | sort -V)

# --- browser -----------------------------------------------------------------
if [ "$browser" -gt 0 ] && [ -f build-web/brevane.js ]; then
    echo "== browser: $browser recordings in the page"
    mkdir -p "$work/browser"
    head -n "$browser" <<<"$kept" | xargs -r cp -t "$work/browser"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    python3 -m http.server --bind 127.0.0.1 --directory build-web "$port" >/dev/null 2>&1 &
    server=$!
    sleep 1
    (cd tests/web && node verify-recordings.mjs "http://127.0.0.1:$port/" "$work/browser") || status=1
    kill "$server"
fi

# --- window ------------------------------------------------------------------
if [ "$window" -gt 0 ]; then
    echo "== window: $window recordings replayed in the window"
    cat >"$work/window.sh" <<'WINDOW'
#!/usr/bin/env bash
out_of_sync=0
count=0
for recording in "$@"; do
    count=$((count + 1))
    line=$("$BINARY" --replay "$recording" --fast 2>/dev/null)
    case "$line" in
    verified:*) ;;
    *) out_of_sync=$((out_of_sync + 1)); echo "window: $(basename "$recording"): $line" ;;
    esac
done
echo "window: $count replays, $out_of_sync out of sync"
[ $out_of_sync -eq 0 ]
WINDOW
    chmod +x "$work/window.sh"
    # shellcheck disable=SC2086 # one recording a word
    BINARY="$build_dir/run/brevane" scripts/with-display.sh "$work/window.sh" \
        $(head -n "$window" <<<"$kept") || status=1
fi

# --- keys --------------------------------------------------------------------
if [ "$keys" -gt 0 ]; then
    echo "== keys: $keys runs played in the window with real key presses"
    mkdir -p "$work/keys"
    cp -r "$build_dir/run/." "$work/keys/"
    cat >"$work/keys.sh" <<'KEYS'
#!/usr/bin/env bash
cd "$1"
for ((run = 1; run <= $2; ++run)); do
    rm -f highscores.csv
    ./brevane --record "run-$run.bvrec" >/dev/null 2>&1 &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --name '^brevane$' | head -n 1)
    xdotool windowfocus --sync "$wid"
    sleep 0.5
    xdotool key p
    sleep 1.5
    # Random hops and turns at a player's pace, until the owl dies.
    for ((press = 0; press < 200; ++press)); do
        kill -0 "$pid" 2>/dev/null || break
        case $((RANDOM % 6)) in
        0) xdotool key a ;;
        1) xdotool key d ;;
        2) xdotool keydown w; sleep 0.$((RANDOM % 9)); xdotool keyup w ;;
        *) xdotool key w ;;
        esac
        sleep 0.$((1 + RANDOM % 3))
    done
    xdotool key --delay 200 r u n Return
    sleep 0.8
    xdotool key space
    sleep 0.8
    xdotool key q
    sleep 0.5
    kill "$pid" 2>/dev/null
    wait "$pid"
done
KEYS
    chmod +x "$work/keys.sh"
    scripts/with-display.sh "$work/keys.sh" "$work/keys" "$keys"
    out_of_sync=0
    count=0
    for recording in "$work/keys"/run-*.bvrec; do
        [ -f "$recording" ] || continue
        count=$((count + 1))
        line=$(env -u DISPLAY "$build_dir/run/brevane" --replay "$recording" --verify 2>&1)
        case "$line" in
        verified:*) ;;
        *) out_of_sync=$((out_of_sync + 1)); echo "keys: $(basename "$recording"): $line" ;;
        esac
    done
    echo "keys: $count runs played with key presses and verified, $out_of_sync out of sync"
    "$build_dir/bin/replay_bench" --sizes "$work/keys"/run-*.bvrec
    [ $out_of_sync -eq 0 ] && [ "$count" -eq "$keys" ] || status=1
fi
exit $status
