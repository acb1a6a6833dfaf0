#!/usr/bin/env bash
# The engine as a package for games outside this repository: installs the
# build (the engine, and the game beside it) into a scratch prefix, checks
# what was installed (layout, headers that compile on their own, nothing
# pointing back into the source tree, the guide and the examples), builds the
# examples as the package installed them, outside the repository and against
# that prefix alone, runs each for a few frames in a window and takes its
# screenshot.
#
# Usage: scripts/test-package.sh [--update-screenshots] [build-dir]   (default: build)
# The screenshots land in <build-dir>/screenshots/examples/; with
# --update-screenshots they are also copied, halved, to examples/screenshots/
# for the examples' table.
#
# needs: build
# load: heavy
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

update=no
if [ "${1:-}" = "--update-screenshots" ]; then
    update=yes
    shift
fi
build_dir=$(realpath -ms "${1:-build}")
. scripts/lib/checks.sh
use_display
scratch_folder scratch brevane-package
prefix="$scratch/prefix"
failures=0

fail() {
    echo "test-package: FAILED: $*"
    failures=$((failures + 1))
}

seconds_since() {
    echo $(($(date +%s) - $1))
}

# --- Install ----------------------------------------------------------------

# The engine stands on its own: nothing of it reaches into the game, the map
# generator or the self-test (the examples below link it alone).
if grep -rlE '#include "(game|mapgen|selftest|tools)/' engine/ >"$scratch/uses.txt"; then
    fail "engine files include the game's: $(tr '\n' ' ' <"$scratch/uses.txt")"
fi

# The install takes the game too (cmake/GameInstall.cmake), so everything it
# installs is built first: nothing to do after scripts/build.sh.
cmake --build "$build_dir" >/dev/null ||
    { echo "test-package: FAILED: the build fails"; exit 1; }
if ! cmake --install "$build_dir" --prefix "$prefix" >"$scratch/install.txt"; then
    cat "$scratch/install.txt"
    echo "test-package: FAILED: cmake --install"
    exit 1
fi
echo "test-package: installed $(du -sh "$prefix" | cut -f1) into a scratch prefix" \
    "(library $(du -h "$prefix/lib/libbrevane_engine.a" 2>/dev/null | cut -f1))"

for file in lib/libbrevane_engine.a include/brevane/engine/GameManager.h \
    lib/cmake/brevane/brevaneConfig.cmake lib/cmake/brevane/brevaneConfigVersion.cmake \
    lib/cmake/brevane/brevaneTargets.cmake share/games/brevane/bv-font.ttf; do
    [ -f "$prefix/$file" ] || fail "the package lacks $file"
done
if [ -f "$build_dir/run/bv-font-LICENSE.txt" ] && [ ! -f "$prefix/share/games/brevane/bv-font-LICENSE.txt" ]; then
    fail "the run folder's font licence was not installed beside the font"
fi
cmp -s "$build_dir/run/bv-font.ttf" "$prefix/share/games/brevane/bv-font.ttf" ||
    fail "the installed font differs from the run folder's"

# The guide and the examples travel with the package, as they are here.
docs="$prefix/share/doc/libbrevane-dev"
cmp -s docs/engine.md "$docs/docs/engine.md" || fail "the package lacks the guide docs/engine.md"
diff -r examples "$docs/examples" >"$scratch/examples.diff" ||
    fail "the installed examples differ from examples/: $(head -n 5 "$scratch/examples.diff")"

# The core's headers and the headless platform's (a game's tests drive it);
# the desktop platform's stay inside the library.
sources=$(cd engine && ls ./*.h ./headless/*.h | sort)
installed=$(cd "$prefix/include/brevane/engine" && find . -name '*.h' | sort)
[ "$sources" = "$installed" ] || fail "the installed headers are not exactly those of engine/"

# The text the package holds (headers, CMake files) must not point back into
# the repository or at the game: a game outside it sees only the prefix.
if grep -rlF "$repo" "$prefix/include" "$prefix/lib/cmake" >"$scratch/leaks.txt"; then
    fail "installed files name the source tree: $(tr '\n' ' ' <"$scratch/leaks.txt")"
fi
if grep -rhE '^#include "' "$prefix/include" | grep -vE '^#include "engine/([a-z]+/)?[A-Za-z]+\.h"$'; then
    fail "an installed header includes something that is not an engine header"
fi

# Every header compiles on its own, from the prefix alone.
check_header() {
    echo "#include \"engine/$1\"" |
        g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$2/include/brevane" -x c++ - 2>&1 ||
        echo "test-package: FAILED: engine/$1 does not compile on its own"
}
export -f check_header
header_errors=$(cd "$prefix/include/brevane/engine" && find . -name '*.h' | sed 's|^\./||' |
    xargs -P "$(job_count)" -I{} bash -c 'check_header "$1" "$2"' _ {} "$prefix")
if [ -n "$header_errors" ]; then
    echo "$header_errors"
    fail "installed headers that are not self-contained"
else
    echo "test-package: all $(echo "$installed" | wc -l) installed headers compile on their own"
fi

# --- A game outside the repository ------------------------------------------

# The examples, copied from where the package installed them, stand for a
# game of someone else's: they are configured and built against the prefix
# and nothing else.
game="$scratch/game"
cp -r "$docs/examples" "$game"
started=$(date +%s)
if ! cmake -S "$game" -B "$game/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_PREFIX_PATH="$prefix" >"$scratch/configure.txt" 2>&1; then
    cat "$scratch/configure.txt"
    echo "test-package: FAILED: the examples do not configure against the package"
    exit 1
fi
if ! cmake --build "$game/build" >"$scratch/build.txt" 2>&1; then
    cat "$scratch/build.txt"
    echo "test-package: FAILED: the examples do not build against the package"
    exit 1
fi
echo "test-package: the examples configured and built against the package in $(seconds_since "$started") s"
if grep -q "warning" "$scratch/build.txt"; then
    grep "warning" "$scratch/build.txt"
    fail "the examples build with warnings"
fi
found=$(sed -n 's/^brevane_DIR:PATH=//p' "$game/build/CMakeCache.txt")
[ "$found" = "$prefix/lib/cmake/brevane" ] || fail "find_package found brevane at '$found'"
grep -qF "the guide is $docs/docs/engine.md" "$scratch/configure.txt" ||
    fail "configuring against the package does not say where the guide is"
if grep -qF "$repo" "$game/build/compile_commands.json"; then
    fail "the examples' compile commands reach into the source tree"
fi

# --- Running the examples ---------------------------------------------------

shots="$build_dir/screenshots/examples"
mkdir -p "$shots"

# run_example NAME SECONDS [TITLE]: runs it for 150 frames (about 5 s) from
# its run folder and takes a screenshot of its window, found by its title
# ("brevane" unless the example sets its own), SECONDS after it appears.
# Waits up to the given number of seconds for a process to end by itself;
# kills it and fails when it is still running then.
wait_for_exit() {
    local pid=$1 seconds=$2 what=$3 waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt $((seconds * 10)) ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "$what"
    fi
}

run_example() {
    local name=$1 delay=$2 title=${3:-brevane} run="$game/build/run"
    rm -f "$run/brevane.log"
    (cd "$run" && exec "./$name" --frames 150 >"$scratch/$name.out" 2>&1) &
    local pid=$!
    local wid
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)
    if [ -z "$wid" ]; then
        fail "$name: no window appeared"
    else
        sleep "$delay"
        import -window "$wid" "$shots/$name.png" 2>/dev/null || fail "$name: no screenshot"
    fi
    wait_for_exit "$pid" 30 "$name: did not end by itself after 150 frames"
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "$name: exit status $status ($(cat "$scratch/$name.out"))"
    if [ -f "$shots/$name.png" ]; then
        local colours
        colours=$(identify -format '%k' "$shots/$name.png" 2>/dev/null || echo 0)
        [ "$colours" -gt 2 ] || fail "$name: the screenshot is blank ($colours colours)"
    fi
    if ! grep -q 'successful!' "$run/brevane.log" 2>/dev/null; then
        fail "$name: its sprites did not load (log: $(cat "$run/brevane.log" 2>/dev/null))"
    fi
    if grep -q 'load error\|did not load' "$run/brevane.log" 2>/dev/null; then
        fail "$name: the log reports a loading error"
    fi
}

run_example engine_hello 1.5
run_example world_collisions 2
grep -q 'bump 1 at' "$game/build/run/brevane.log" ||
    fail "world_collisions: the ball never bumped into a wall"
# Played by hand: the keys roll the ball (left, into the room's left wall)
# and Escape ends the example.
run="$game/build/run"
rm -f "$run/brevane.log"
(cd "$run" && exec ./world_collisions >"$scratch/by-hand.out" 2>&1) &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^brevane$' | head -n 1)
if [ -z "$wid" ]; then
    fail "world_collisions by hand: no window appeared"
else
    timeout 10 xdotool windowfocus --sync "$wid" || fail "world_collisions by hand: no focus"
    xdotool key Left
    sleep 2
    xdotool key Escape
fi
wait_for_exit "$pid" 10 "world_collisions by hand: Escape did not end it"
wait "$pid" || fail "world_collisions by hand: exit status $?"
grep -q 'bump [12] at (21.0, 14.0)' "$run/brevane.log" ||
    fail "world_collisions by hand: the ball did not roll left into the wall ($(grep bump "$run/brevane.log"))"

# The example's own test plays it headless: no window, keys injected, the
# screen read back.
(cd "$game/build/run" && env -u DISPLAY ./world_collisions_test >"$scratch/test.out" 2>&1) ||
    fail "world_collisions_test: $(cat "$scratch/test.out")"

run_example camera_follow 3
# The bird starts near the world's left edge; by the last tick the camera
# must have left it behind to keep the bird in view.
last_tick=$(grep -o 'camera at ([0-9.]*' "$game/build/run/brevane.log" | tail -n 1 | tr -dc '0-9.')
if [ -z "$last_tick" ] || ! awk -v x="$last_tick" 'BEGIN { exit !(x > 0) }'; then
    fail "camera_follow: the camera did not follow the bird (last camera x: '${last_tick}')"
fi

run_example engine_record_replay 1.5 "engine_record_replay: run"
grep -q 'the replay went exactly as the run' "$scratch/engine_record_replay.out" ||
    fail "engine_record_replay: $(cat "$scratch/engine_record_replay.out")"

run_example world_push_boxes 1.5 world_push_boxes
(cd "$game/build/run" && env -u DISPLAY ./world_push_boxes_test >"$scratch/push-test.out" 2>&1) ||
    fail "world_push_boxes_test: $(cat "$scratch/push-test.out")"

if [ "$update" = yes ]; then
    for shot in "$shots"/*.png; do
        convert "$shot" -resize 50% "examples/screenshots/$(basename "$shot")"
    done
    echo "test-package: updated examples/screenshots/"
fi

if [ $failures -ne 0 ]; then
    echo "test-package: $failures check(s) failed"
    exit 1
fi
echo "test-package: passed (screenshots in $shots)"
