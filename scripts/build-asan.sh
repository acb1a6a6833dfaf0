#!/usr/bin/env bash
# Configures and builds the sanitizer tree, build-asan/: clang++ with
# AddressSanitizer and UndefinedBehaviorSanitizer, every part also
# instrumented for libFuzzer (BREVANE_FUZZ), at -O1 -g1: enough optimisation
# and line tables for readable reports, at half the build time of -O2 -g. One
# tree serves the sanitizer run (scripts/test-asan.sh) and the fuzzers
# (scripts/test-fuzz.sh). The game's own build (build/) is not touched.
#   scripts/build-asan.sh                 what both checks use
#   scripts/build-asan.sh fuzz_mapgen     only the given targets
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DBREVANE_FUZZ=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
if [ $# -gt 0 ]; then
    targets=("$@")
else
    # The game, the soak tool, every unit test suite and the examples' headless
    # tests (ctest's tests, with the run folder they read), and the fuzz
    # targets. (A folder of a platform's tests has a binary only where the
    # platform is built.)
    targets=(brevane soak world_collisions_test world_push_boxes_test engine_record_replay
        examples_run_folder fuzz_sprite fuzz_highscores fuzz_mapgen fuzz_recording)
    known=$(cmake --build build-asan --target help)
    for dir in tests/*/; do
        suite=$(basename "$dir")
        if [ "$suite" != common ] && compgen -G "$dir*.cpp" >/dev/null &&
            grep -q "test_$suite\b" <<<"$known"; then
            targets+=("test_$suite")
        fi
    done
fi
cmake --build build-asan --target "${targets[@]}"
