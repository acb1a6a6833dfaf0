#!/usr/bin/env bash
# Runs the tests that exercise the map builder's worker thread under
# ThreadSanitizer: the builder's own, the levels' (which start and replace
# maps) and the generator's. Any race report or test failure fails the script.
# Usage: scripts/test-tsan.sh   (builds into build-tsan/)
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build="$repo/build-tsan"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANE_SANITIZE=thread \
    >/dev/null || exit 1
ninja -C "$build" -j2 test_builder test_levels test_mapgen || exit 1

# Stop at the first report. The suppressions cover only the graphics and audio
# libraries that the window tests load, never the project's own code.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$repo/tests/tsan.supp"

status=0
run() {
    local suite=$1
    shift
    echo "== tsan: test_$suite"
    if ! (cd "$build/scratch/$suite" &&
        "$repo/scripts/with-display.sh" "$build/bin/test_$suite" "$@"); then
        echo "== tsan: FAILED: test_$suite"
        status=1
    fi
}

run builder
run levels
# The thousand-seed sweep plans on the test's own thread only; under the
# sanitizer it would take many minutes and check no thread at all.
run mapgen --gtest_filter=-MapGenPipeline.GameParametersOverAThousandSeeds

if [ $status -eq 0 ]; then echo "== tsan: no reports, all passed"; fi
exit $status
