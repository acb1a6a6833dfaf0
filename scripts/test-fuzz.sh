#!/usr/bin/env bash
# Builds the fuzz targets (scripts/build-asan.sh, the sanitizer tree) and runs
# them side by side, each for a short, fixed time on a copy of its seed corpus
# and on the inputs that once found a fault (fuzz/regressions/<target>/).
# Exits non-zero on any crash, leak, sanitizer report, time-out or memory
# blow-up.
#
#   scripts/test-fuzz.sh                 about 30 s per target, all at once
#   FUZZ_SECONDS=1800 scripts/test-fuzz.sh   longer runs
#   FUZZ_TARGETS="fuzz_mapgen" scripts/test-fuzz.sh   one target
#
# needs: build-asan
# load: heavy
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
. scripts/lib/checks.sh
seconds=${FUZZ_SECONDS:-30}
targets=${FUZZ_TARGETS:-"fuzz_sprite fuzz_highscores fuzz_mapgen fuzz_recording"}

# shellcheck disable=SC2086 # a list of target names
scripts/build-asan.sh $targets >/dev/null || exit 1

# The sanitizer's allocator keeps freed memory by default: a 256 MB
# quarantine and every size class's high-water mark. Over a long run that
# grew the fuzzer past its 2 GB limit while the live heap was 25 MB. A small
# quarantine, with free memory handed back twice a second, keeps the limit
# meaningful: it then measures what the inputs use.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=10:allocator_release_to_os_interval_ms=500}

scratch_folder work brevane-fuzz

# fuzz TARGET: replays the target's kept regressions, then fuzzes it; its
# report goes to $work/TARGET/report and its status to $work/TARGET/status.
fuzz() {
    local target=$1 binary=build-asan/bin/$1 dir=$work/$1
    mkdir -p "$dir/corpus" "$dir/artifacts"
    cp fuzz/corpus/"$target"/* "$dir/corpus/"
    # A time-out of 10 s is far beyond any input's run: generation is held
    # to 2 timer seconds, the file readers take microseconds.
    # Inputs are weighted by their speed as well as by what they find: a
    # large plan takes up to the 2 s limit, and without the weighting the
    # generator target spends most of its time on such plans.
    local options=(-timeout=10 -rss_limit_mb=2048 -entropic_scale_per_exec_time=1
        -artifact_prefix="$dir/artifacts/")
    if [ -d "fuzz/regressions/$target" ]; then
        if ! "$binary" "${options[@]}" fuzz/regressions/"$target"/* >"$dir/replay.log" 2>&1; then
            {
                echo "$target: a kept regression input fails again:"
                tail -n 40 "$dir/replay.log"
            } >"$dir/report"
            echo 1 >"$dir/status"
            return
        fi
    fi
    if ! "$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$dir/corpus" >"$dir/fuzz.log" 2>&1; then
        {
            echo "$target: FAILED; the input is kept in build-asan/failures/$target/"
            tail -n 60 "$dir/fuzz.log"
        } >"$dir/report"
        mkdir -p "$root/build-asan/failures/$target"
        cp "$dir/artifacts/"* "$root/build-asan/failures/$target/" 2>/dev/null
        echo 1 >"$dir/status"
        return
    fi
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log")
    echo "$target: ${runs:-?} inputs in ${seconds} s, no failure" >"$dir/report"
    echo 0 >"$dir/status"
}

for target in $targets; do
    fuzz "$target" &
done
wait
status=0
for target in $targets; do
    cat "$work/$target/report" 2>/dev/null || echo "$target: FAILED: no report"
    [ "$(cat "$work/$target/status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
