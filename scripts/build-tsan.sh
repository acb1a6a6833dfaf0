#!/usr/bin/env bash
# Configures and builds the thread-sanitizer tree, build-tsan/: the tests that
# run the map builder's worker thread (test_builder, test_levels, test_mapgen)
# with ThreadSanitizer, at -O1 -g1 (line tables for the reports, at a fraction
# of -O2 -g's build time). scripts/test-tsan.sh runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANE_SANITIZE=thread \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
cmake --build build-tsan --target test_builder test_levels test_mapgen
