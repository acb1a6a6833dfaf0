#!/usr/bin/env bash
# Builds the game and starts it from its run folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build/run
exec ./brevane "$@"
