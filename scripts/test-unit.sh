#!/usr/bin/env bash
# The unit tests (ctest, one GoogleTest binary per folder of tests/), side by
# side: every test in a scratch folder of its own, the ones that open the real
# window one at a time on a virtual screen, the others with no display at all.
# Usage: scripts/test-unit.sh [ctest options...]   (for example -R HighScores)
#
# needs: build
# load: heavy
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/checks.sh
scripts/with-display.sh ctest --test-dir build --output-on-failure -j "$(job_count)" "$@"
