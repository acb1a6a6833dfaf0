#!/usr/bin/env bash
# Builds the unit tests, the game and the soak tool with AddressSanitizer and
# UndefinedBehaviorSanitizer (g++, build-asan/), runs every unit test, the
# built-in self-test and two soak runs of the real game (SOAK_MAPS maps
# headless, 100 by default, and SOAK_WINDOW_MAPS in the window, 4 by
# default), and exits non-zero on any failure, soak fault or sanitizer report,
# leaks included.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build-asan

# g++ 12 warns of uninitialised use inside <regex> when the address sanitizer
# is on (a known false alarm in the standard library's own code); the normal
# build keeps the warning.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANE_SANITIZE=address \
    -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized >/dev/null || exit 1
# The examples' headless tests are among ctest's tests too, so they are built
# (with the run folder they read) beside the unit tests.
targets=(brevane soak world_collisions_test world_push_boxes_test examples_run_folder)
# (A folder of a platform's tests has a binary only where the platform is built.)
known=$(cmake --build "$build" --target help)
for dir in tests/*/; do
    suite=$(basename "$dir")
    if [ "$suite" != common ] && compgen -G "$dir*.cpp" >/dev/null &&
        grep -q "test_$suite\b" <<<"$known"; then
        targets+=("test_$suite")
    fi
done
cmake --build "$build" --target "${targets[@]}" -- -j2 || exit 1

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

log=$(mktemp "${TMPDIR:-/tmp}/brevane-asan-XXXXXX")
trap 'rm -f "$log"' EXIT
status=0
reports="ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:"
show_reports() {
    grep -E -B2 -A30 "$reports" "$log" | head -n 120
}

echo "asan: unit tests"
# The preload goes to the tests only (set after the display is up).
if ! scripts/with-display.sh env $keep_loaded ctest --test-dir "$build" --output-on-failure -j1 \
    >"$log" 2>&1; then
    status=1
fi
# A report that did not fail its test (none should) still fails the run.
if grep -qE "$reports" "$log"; then
    status=1
fi
if [ $status -ne 0 ]; then
    sed -n '/tests failed out of/,$p' "$log"
    grep -E -B2 -A40 "$reports|Failure$" "$log" |
        head -n 200
fi
grep -E "tests passed|tests failed out of|Total Test time" "$log"

echo "asan: self-test"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brevane-asan-run-XXXXXX")
trap 'rm -f "$log"; rm -rf "$scratch"' EXIT
cp -r "$build/run/." "$scratch/"
if ! (cd "$scratch" && "$root/scripts/with-display.sh" env $keep_loaded ./brevane --test) \
    >"$log" 2>&1; then
    echo "asan: the self-test failed or reported:"
    grep -B8 "result: failed" "$log" | head -n 80
    show_reports
    tail -n 5 "$log"
    status=1
elif grep -qE "$reports" "$log"; then
    show_reports
    status=1
else
    tail -n 3 "$log"
fi

# The real game played at full speed for many maps: deaths, death screens,
# saves and new runs, held hop keys and waits by the exit included. Most of
# them headless, where a map takes a fraction of a second; a few in the real
# window, where sounds and music really play (on OpenAL's silent output) and
# frames go through the desktop's drawing.
soak() {
    local name=$1 started=$SECONDS
    shift
    echo "asan: soak $name"
    if ! scripts/soak.sh "$@" >"$log" 2>&1; then
        echo "asan: the soak run failed or reported:"
        grep -E "^soak: (seed|FAULT)" "$log"
        show_reports
        tail -n 3 "$log"
        status=1
    elif grep -qE "$reports" "$log"; then
        show_reports
        status=1
    else
        tail -n 2 "$log"
    fi
    echo "asan: soak $name took $((SECONDS - started)) s"
}
soak headless --headless "${SOAK_MAPS:-100}" "$build"
SOAK_ENV="$keep_loaded" soak "in a window" "${SOAK_WINDOW_MAPS:-4}" "$build"
exit $status
