#!/usr/bin/env bash
# Builds the game (only the game and its run folder: no tests, benchmarks
# or other tools, so a first start is quick) and starts it from its run folder.
# Arguments go to the game: scripts/play.sh --help
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh brevane
cd build/run
exec ./brevane "$@"
