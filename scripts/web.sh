#!/usr/bin/env bash
# Builds the game for the browser into build-web/: index.html, its script
# (brevane.js), its WebAssembly (brevane.wasm) and its data (brevane.data),
# all static files that any web server serves as they are:
#   scripts/web.sh && python3 -m http.server -d build-web 8000
# then open http://localhost:8000/. The build itself lives in build-web/cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --web
# Debian's emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBREVANE_WEB_DIR="$PWD/build-web" >/dev/null
cmake --build build-web/cmake
