#!/usr/bin/env bash
# Configures and builds everything into build/ (the run folder is build/run;
# the example games of examples/ and their run folder build/examples/run).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANE_EXAMPLES=ON >/dev/null
cmake --build build
