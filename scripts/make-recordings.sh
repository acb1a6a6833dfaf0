#!/usr/bin/env bash
# Makes the recorded runs of tests/recordings/ anew, for when the game is
# meant to play or draw otherwise than before (the old recordings then go out
# of sync, as they should): four runs by the made-up player, played headless
# (replay_bench --pick), and one played in the window with real key presses
# under Xvfb. Each recording gets the line its verification prints, which
# scripts/test-replays.sh then expects.
# Usage: scripts/make-recordings.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -ms "${1:-build}")
out=$(realpath tests/recordings)
work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-recordings-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build_dir/run/." "$work/"
rm -f "$work/highscores.csv" "$work/brevane.log"
rm -f "$out"/*.bvrec "$out"/*.verified
(cd "$work" && env -u DISPLAY "$build_dir/bin/replay_bench" --pick "$out" --seed 1)

# One run in the window: Play, a few hops and turns, initials, back to the
# title screen, quit.
cat >"$work/play-in-window.sh" <<'PLAY'
#!/usr/bin/env bash
set -euo pipefail
cd "$1"
./brevane --seed 20261219 --record "$2/window.bvrec" >/dev/null 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^brevane$' | head -n 1)
xdotool windowfocus --sync "$wid"
sleep 1
xdotool key --delay 150 p
sleep 2
xdotool key --delay 120 d w w a w w w d d w w w w
for _ in $(seq 30); do xdotool key --delay 100 w; done
sleep 2
xdotool key --delay 250 w i n Return
sleep 1
xdotool key --delay 250 space
sleep 1
xdotool key q
wait "$pid"
PLAY
chmod +x "$work/play-in-window.sh"
scripts/with-display.sh "$work/play-in-window.sh" "$work" "$out"
env -u DISPLAY "$build_dir/run/brevane" --replay "$out/window.bvrec" --verify >"$out/window.verified"
cat "$out"/*.verified
