#!/usr/bin/env bash
# The sanitizer run: every unit test, the built-in self-test and two soak runs
# of the real game (SOAK_MAPS maps headless, 100 by default, and
# SOAK_WINDOW_MAPS in the window, 4 by default), built with AddressSanitizer
# and UndefinedBehaviorSanitizer (scripts/build-asan.sh: clang++, build-asan/).
# The unit test suites run side by side, and beside them the self-test and
# the two soaks. Exits non-zero on any failure, soak fault or
# sanitizer report, leaks included.
#
# needs: build-asan
# load: heavy
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/checks.sh
build="build-asan"

scripts/build-asan.sh >/dev/null || exit 1

# Leaks are reported, with no suppressions. Mesa's software GL driver keeps
# some blocks for the life of the process in its own globals, and is unloaded
# (dlclose) before the leak check runs, so those blocks would show up as leaks
# with no module to name them. Loading the driver up front keeps it mapped to
# the end, where the leak check sees its globals and the blocks stay reachable.
# Preloading comes before the sanitizer runtime, hence verify_asan_link_order=0.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
keep_loaded=""
for driver in /usr/lib/*/dri/swrast_dri.so; do
    [ -e "$driver" ] && keep_loaded="LD_PRELOAD=$driver"
done

scratch_folder logs brevane-asan
status=0
reports="ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:"
show_reports() {
    grep -E -B2 -A30 "$reports" "$1" | head -n 120
}

# The self-test, with a player's high-score file in place (scripts/test-selftest.sh's
# normal start), and the real game played at full speed for many maps: deaths, death
# screens, saves and new runs, held hop keys and waits by the exit included. Most of
# them headless, where a map takes a fraction of a second; a few in the real window,
# where sounds and music really play (on OpenAL's silent output) and frames go through
# the desktop's drawing. The three start at once, each on a display of its own, and
# run beside the unit tests.
run_part() {
    local name=$1 started=$SECONDS
    shift
    "$@" >"$logs/$name" 2>&1
    echo $? >"$logs/$name.status"
    echo $((SECONDS - started)) >"$logs/$name.seconds"
}
# The sanitizer makes the code several times slower, and the self-test here
# shares the processors with the suites and soaks: its check that a full
# map's frame fits in 33 ms measures that, not the game (the selftest and deb
# checks hold the game to it), so here it may fail and is reported.
run_part selftest env SELFTEST_ENV="$keep_loaded" SELFTEST_UNTIMED=1 \
    scripts/test-selftest.sh --scenario normal "$build" &
run_part "soak headless" scripts/soak.sh --headless "${SOAK_MAPS:-100}" "$build" &
run_part "soak in a window" env SOAK_ENV="$keep_loaded" scripts/soak.sh "${SOAK_WINDOW_MAPS:-4}" \
    "$build" &

started=$SECONDS
# Each suite's binary runs all its tests in one process, on a display of its
# own, as many suites at a time as there are processors: starting a process
# under the sanitizer is slow, and ctest would start one per test. ctest runs
# the tests that are no suite's binary (the examples' headless test and the
# layering check).
run_suite() {
    local suite=$1
    (cd "$build/scratch/$suite" &&
        ../../../scripts/with-display.sh env $keep_loaded "../../bin/test_$suite") \
        >"$logs/unit-$suite" 2>&1
    echo $? >"$logs/unit-$suite.status"
}
suites=()
for binary in "$build"/bin/test_*; do
    suites+=("${binary#"$build"/bin/test_}")
done
suite_pids=()
for suite in "${suites[@]}"; do
    for (( ; ; )); do
        running=0
        for pid in "${suite_pids[@]}"; do
            kill -0 "$pid" 2>/dev/null && running=$((running + 1))
        done
        [ $running -lt "$(job_count)" ] && break
        wait -n
    done
    run_suite "$suite" &
    suite_pids+=($!)
done
ctest --test-dir "$build" --output-on-failure -R '^(world_collisions_test|IncludesFollowTheLayers)$' \
    >"$logs/unit-others" 2>&1
echo $? >"$logs/unit-others.status"
wait "${suite_pids[@]}"

echo "asan: unit tests"
for part in "${suites[@]}" others; do
    log="$logs/unit-$part"
    # A report that did not fail its test (none should) still fails the run.
    if [ "$(cat "$log.status")" != 0 ] || grep -qE "$reports" "$log"; then
        echo "asan: FAILED: the unit tests of $part:"
        grep -E "^\[  FAILED  \]|tests failed out of" "$log"
        grep -E -B2 -A40 "$reports|Failure$" "$log" | head -n 200
        tail -n 5 "$log"
        status=1
    else
        grep -E "^\[  PASSED  \]|tests passed" "$log" | sed "s/^/asan: $part: /"
    fi
done
echo "asan: unit tests took $((SECONDS - started)) s"

wait
for part in selftest "soak headless" "soak in a window"; do
    log="$logs/$part"
    echo "asan: $part"
    if [ "$(cat "$log.status")" != 0 ]; then
        echo "asan: the $part run failed or reported:"
        grep -E "^soak: (seed|FAULT)" "$log"
        grep -E "^test-selftest: FAILED" "$log"
        show_reports "$log"
        tail -n 5 "$log"
        status=1
    elif grep -qE "$reports" "$log"; then
        show_reports "$log"
        status=1
    else
        tail -n 2 "$log"
    fi
    echo "asan: $part took $(cat "$log.seconds") s"
done
exit $status
