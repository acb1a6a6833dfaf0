#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang++ into build-fuzz/:
# fuzz_sprite, fuzz_highscores, fuzz_mapgen and fuzz_recording, with AddressSanitizer and
# UndefinedBehaviorSanitizer. The game's own build (build/) is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DBREVANE_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_sprite fuzz_highscores fuzz_mapgen fuzz_recording -- -j2
