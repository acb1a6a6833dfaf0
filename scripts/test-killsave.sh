#!/usr/bin/env bash
# Kills a process that keeps saving the high-score table (tools/savestress)
# with SIGKILL at random moments, and checks after every kill that the table
# on disk is whole: the header and ten rows that the game reads back, either
# the starting table or one that a finished save left. Exits non-zero on any
# damaged or lost table.
#
#   KILLSAVE_TRIALS=1000 scripts/test-killsave.sh   more trials (default 120)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
trials=${KILLSAVE_TRIALS:-120}

cmake --build "$build" --target savestress >/dev/null || exit 1
stress="$build/bin/savestress"

work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-killsave-XXXXXX")
trap 'rm -rf "$work"' EXIT
losses=0
untouched=0
leftovers=0
saves=0
for ((trial = 1; trial <= trials; ++trial)); do
    dir="$work/$trial"
    mkdir "$dir"
    "$stress" --save "$dir" &
    pid=$!
    # Kill at a random moment after start-up, when saving has begun: up to
    # 20 ms in, from inside the first save to a dozen or more saves later.
    waited=0
    while [ ! -e "$dir/saving" ] && [ $waited -lt 2000 ]; do
        sleep 0.001
        waited=$((waited + 1))
    done
    sleep "0.0$(printf '%02d' $((RANDOM % 20)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if ! saved=$("$stress" --check "$dir"); then
        echo "killsave: trial $trial: $saved"
        cp -r "$dir" "$build/killsave-failure-$trial"
        losses=$((losses + 1))
        continue
    fi
    [ "$saved" = 0 ] && untouched=$((untouched + 1))
    saves=$((saves + saved))
    compgen -G "$dir/highscores.csv.tmp*" >/dev/null && leftovers=$((leftovers + 1))
    rm -rf "$dir"
done
echo "killsave: $trials trials, $losses damaged or lost tables; $saves saves finished in all," \
     "$untouched trials killed before the first, $leftovers killed mid-save (temporary file left)"
[ $losses -eq 0 ]
