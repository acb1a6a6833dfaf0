#!/usr/bin/env bash
# Builds the fuzz targets (scripts/build-fuzz.sh) and runs each for a short,
# fixed time on a copy of its seed corpus and on the inputs that once found a
# fault (fuzz/regressions/<target>/). Exits non-zero on any crash, leak,
# sanitizer report, time-out or memory blow-up.
#
#   scripts/test-fuzz.sh                 about 30 s per target
#   FUZZ_SECONDS=1800 scripts/test-fuzz.sh   longer runs
#   FUZZ_TARGETS="fuzz_mapgen" scripts/test-fuzz.sh   one target
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-30}
targets=${FUZZ_TARGETS:-"fuzz_sprite fuzz_highscores fuzz_mapgen fuzz_recording"}

scripts/build-fuzz.sh || exit 1

# The sanitizer's allocator keeps freed memory by default: a 256 MB
# quarantine and every size class's high-water mark. Over a long run that
# grew the fuzzer past its 2 GB limit while the live heap was 25 MB. A small
# quarantine, with free memory handed back twice a second, keeps the limit
# meaningful: it then measures what the inputs use.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=10:allocator_release_to_os_interval_ms=500}

work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for target in $targets; do
    binary=build-fuzz/bin/$target
    mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
    cp fuzz/corpus/"$target"/* "$work/$target/corpus/"
    # A time-out of 10 s is far beyond any input's run: generation is held
    # to 2 timer seconds, the file readers take microseconds.
    # Inputs are weighted by their speed as well as by what they find: a
    # large plan takes up to the 2 s limit, and without the weighting the
    # generator target spends most of its time on such plans.
    options=(-timeout=10 -rss_limit_mb=2048 -entropic_scale_per_exec_time=1
        -artifact_prefix="$work/$target/artifacts/")
    if [ -d "fuzz/regressions/$target" ]; then
        if ! "$binary" "${options[@]}" fuzz/regressions/"$target"/* >"$work/$target/replay.log" 2>&1; then
            echo "$target: a kept regression input fails again:"
            tail -n 40 "$work/$target/replay.log"
            status=1
            continue
        fi
    fi
    if ! "$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        "$work/$target/corpus" >"$work/$target/fuzz.log" 2>&1; then
        echo "$target: FAILED; the input is kept in build-fuzz/failures/$target/"
        tail -n 60 "$work/$target/fuzz.log"
        mkdir -p "$root/build-fuzz/failures/$target"
        cp "$work/$target/artifacts/"* "$root/build-fuzz/failures/$target/" 2>/dev/null
        status=1
        continue
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target/fuzz.log")
    echo "$target: ${runs:-?} inputs in ${seconds} s, no failure"
done
exit $status
