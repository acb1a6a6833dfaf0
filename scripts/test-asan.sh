#!/usr/bin/env bash
# Builds the unit tests and the game with AddressSanitizer and
# UndefinedBehaviorSanitizer (g++, build-asan/), runs every unit test and the
# built-in self-test, and exits non-zero on any failure or sanitizer report,
# leaks included.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build-asan

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANE_SANITIZE=address \
    >/dev/null || exit 1
targets=(brevane)
for dir in tests/*/; do
    suite=$(basename "$dir")
    if [ "$suite" != common ] && compgen -G "$dir*.cpp" >/dev/null; then
        targets+=("test_$suite")
    fi
done
cmake --build "$build" --target "${targets[@]}" -- -j2 || exit 1

# Leaks are reported; the suppressions name only third-party libraries (the
# graphics and audio stacks keep some allocations for the life of the process).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

log=$(mktemp "${TMPDIR:-/tmp}/brevane-asan-XXXXXX")
trap 'rm -f "$log"' EXIT
status=0

echo "asan: unit tests"
if ! scripts/with-display.sh ctest --test-dir "$build" --output-on-failure -j1 >"$log" 2>&1; then
    status=1
fi
tail -n 3 "$log"
# A report that did not fail its test (none should) still fails the run.
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log"; then
    grep -E -B2 -A30 "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log" | head -n 120
    status=1
elif [ $status -ne 0 ]; then
    grep -E -A40 "Failure|FAILED|\*\*\*" "$log" | head -n 120
fi

echo "asan: self-test"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/brevane-asan-run-XXXXXX")
trap 'rm -f "$log"; rm -rf "$scratch"' EXIT
cp -r "$build/run/." "$scratch/"
if ! (cd "$scratch" && "$root/scripts/with-display.sh" ./brevane --test) >"$log" 2>&1; then
    echo "asan: the self-test failed or reported:"
    tail -n 60 "$log"
    status=1
elif grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log"; then
    grep -E -B2 -A30 "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$log" | head -n 120
    status=1
else
    tail -n 3 "$log"
fi
exit $status
