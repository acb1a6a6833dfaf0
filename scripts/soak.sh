#!/usr/bin/env bash
# Plays the real game for many maps at full speed (build/bin/soak) in a
# scratch copy of the run folder and keeps the game's log when the soak finds
# a fault. Builds the soak tool first when it is missing.
# Usage: scripts/soak.sh [--headless] [maps] [build-dir] [more soak options...]
#   --headless   on the headless platform, with DISPLAY unset: no window and
#                no Xvfb, frames as fast as the game's own work allows and
#                the engine's time a frame per frame. Without it the game
#                plays in its real window, under Xvfb when there is no display.
# SOAK_ENV, when set, holds VAR=value words for the soak's environment only
# (not the display's), for example a library to preload.
#   scripts/soak.sh --headless 1000      a long run, in a minute or two
#   scripts/soak.sh 1000                 the same in the window (half an hour)
#   scripts/soak.sh 30 build-asan        a short one on the sanitizer build
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
headless=no
if [ "${1:-}" = --headless ]; then
    headless=yes
    shift
fi
maps=${1:-1000}
build_dir=${2:-build}
shift $(($# < 2 ? $# : 2))
case "$build_dir" in
/*) ;;
*) build_dir="$repo/$build_dir" ;;
esac

if [ ! -x "$build_dir/bin/soak" ] || [ ! -d "$build_dir/run/Resources" ]; then
    cmake --build "$build_dir" --target soak || exit 1
fi

# The game writes brevane.log and highscores.csv in its working directory.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brevane-soak-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp -r "$build_dir/run/Resources" "$build_dir/run/bv-font.ttf" "$scratch/"

if [ "$headless" = yes ]; then
    platform=(env -u DISPLAY BREVANE_PLATFORM=headless)
else
    platform=("$repo/scripts/with-display.sh" env)
fi
# shellcheck disable=SC2086 # SOAK_ENV is a list of words
(cd "$scratch" && "${platform[@]}" ${SOAK_ENV:-} "$build_dir/bin/soak" --maps "$maps" "$@")
status=$?
if [ $status -ne 0 ] && [ -f "$scratch/brevane.log" ]; then
    kept=$(mktemp "${TMPDIR:-/tmp}/brevane-soak-log-XXXXXX")
    cp "$scratch/brevane.log" "$kept"
    echo "soak: exit status $status; the game's log is kept in $kept" >&2
fi
exit $status
