#!/usr/bin/env bash
# Runs the tests that exercise the map builder's worker thread under
# ThreadSanitizer: the builder's own, the levels' (which start and replace
# maps) and the generator's, the three suites at the same time, each on a
# display of its own. Any race report or test failure fails the script.
# Usage: scripts/test-tsan.sh   (builds into build-tsan/ with scripts/build-tsan.sh)
#
# needs: build-tsan
# load: heavy
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/lib/checks.sh
build="$repo/build-tsan"

scripts/build-tsan.sh >/dev/null || exit 1

# Stop at the first report. The suppressions cover only the graphics and audio
# libraries that the window tests load, never the project's own code.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$repo/tests/tsan.supp"

scratch_folder logs brevane-tsan
run() {
    local suite=$1
    shift
    (cd "$build/scratch/$suite" &&
        "$repo/scripts/with-display.sh" "$build/bin/test_$suite" "$@") >"$logs/$suite" 2>&1
    echo $? >"$logs/$suite.status"
}

run builder &
run levels &
# The thousand-seed sweep plans on the test's own thread only; under the
# sanitizer it would take many minutes and check no thread at all.
run mapgen --gtest_filter=-MapGenPipeline.GameParametersOverAThousandSeeds &
wait

status=0
for suite in builder levels mapgen; do
    echo "== tsan: test_$suite"
    cat "$logs/$suite"
    if [ "$(cat "$logs/$suite.status")" != 0 ]; then
        echo "== tsan: FAILED: test_$suite"
        status=1
    fi
done
if [ $status -eq 0 ]; then echo "== tsan: no reports, all passed"; fi
exit $status
