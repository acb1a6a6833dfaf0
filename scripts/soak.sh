#!/usr/bin/env bash
# Plays the real game for many maps at full speed (build/bin/soak) in a
# scratch copy of the run folder, under a display, and keeps the game's log
# when the soak finds a fault. Builds the soak tool first when it is missing.
# Usage: scripts/soak.sh [maps] [build-dir] [more soak options...]
# SOAK_ENV, when set, holds VAR=value words for the soak's environment only
# (not the display's), for example a library to preload.
#   scripts/soak.sh 1000                 a long run on the normal build
#   scripts/soak.sh 30 build-asan        a short one on the sanitizer build
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
maps=${1:-1000}
build_dir=${2:-build}
shift $(($# < 2 ? $# : 2))
case "$build_dir" in
/*) ;;
*) build_dir="$repo/$build_dir" ;;
esac

if [ ! -x "$build_dir/bin/soak" ] || [ ! -d "$build_dir/run/Resources" ]; then
    cmake --build "$build_dir" --target soak -- -j2 || exit 1
fi

# The game writes brevane.log and highscores.csv in its working directory.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brevane-soak-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp -r "$build_dir/run/Resources" "$build_dir/run/bv-font.ttf" "$scratch/"

# shellcheck disable=SC2086 # SOAK_ENV is a list of words
(cd "$scratch" && "$repo/scripts/with-display.sh" env ${SOAK_ENV:-} "$build_dir/bin/soak" \
    --maps "$maps" "$@")
status=$?
if [ $status -ne 0 ] && [ -f "$scratch/brevane.log" ]; then
    kept=$(mktemp "${TMPDIR:-/tmp}/brevane-soak-log-XXXXXX")
    cp "$scratch/brevane.log" "$kept"
    echo "soak: exit status $status; the game's log is kept in $kept" >&2
fi
exit $status
