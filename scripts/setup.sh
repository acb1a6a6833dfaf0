#!/usr/bin/env bash
# Installs the Debian packages the project needs, only when one is missing.
# Usage: scripts/setup.sh [--engine | --bench | --web]
#   (none)    everything the game, its tests, tools and packages need
#   --engine  only what building and installing the engine alone needs
#             (cmake -DBREVANE_ENGINE_ONLY=ON): the compiler, CMake, Ninja,
#             the platforms' libraries (SFML and Xlib, ncurses), and the
#             font tools and font the cell font is made with
#   --bench   also what the benchmarks compare with and profile by, which
#             neither the game nor its tests need: libtcod (libtcod-dev) and
#             perf (linux-perf)
#   --web     also what the browser build and its test need: emscripten,
#             chromium, and Node.js with npm (npm only where no npm is on
#             PATH: a Node.js from elsewhere brings its own)
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev
          fonts-dejavu-core python3-fonttools xvfb xauth xdotool imagemagick clang
          libclang-rt-14-dev librsvg2-bin dpkg-dev lintian desktop-file-utils appstream man-db
          openbox wmctrl x11-utils)
ENGINE_PACKAGES=(g++ cmake ninja-build pkg-config fonts-dejavu-core python3-fonttools)
# Each platform folder names, one a line in its debian-packages file, the
# packages it is built with and (marked "test") those only its tests need.
for list in "$(dirname "$0")"/../engine/*/debian-packages; do
    [ -f "$list" ] || continue
    while read -r pkg use _; do
        case "$pkg" in "" | "#"*) continue ;; esac
        PACKAGES+=("$pkg")
        [ "$use" = test ] || ENGINE_PACKAGES+=("$pkg")
    done <"$list"
done
case "${1:-}" in
--engine) PACKAGES=("${ENGINE_PACKAGES[@]}") ;;
--bench) PACKAGES+=(libtcod-dev linux-perf) ;;
--web)
    PACKAGES+=(emscripten chromium)
    command -v node >/dev/null || PACKAGES+=(nodejs)
    command -v npm >/dev/null || PACKAGES+=(npm)
    ;;
"") ;;
*)
    echo "usage: scripts/setup.sh [--engine | --bench | --web]" >&2
    exit 2
    ;;
esac

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
