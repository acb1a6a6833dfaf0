#!/usr/bin/env bash
# Configures build/ with Ninja and builds the given targets, or everything
# when none is given (the run folder is build/run; the example games of
# examples/ and their run folder build/examples/run).
#   scripts/build.sh            everything: the game, tools, tests, benchmarks, examples
#   scripts/build.sh brevane    only the game and its run folder
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
    cmake --build build --target "$@"
else
    cmake --build build
fi
