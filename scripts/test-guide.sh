#!/usr/bin/env bash
# Checks that the code in the engine guide is real: every ```cpp block of
# docs/engine.md appears in one of the examples (examples/*.cpp) or in the
# template platform (engine/template/), every ```cmake block in
# examples/CMakeLists.txt or a platform's platform.cmake, and every ```sprite
# block in one of examples/sprites/*.sprite. C++ and CMake are compared line by line with the
# indentation taken off, so a quote may come from inside a function; sprite
# files are compared exactly. Other blocks (shell, log text) are not checked.
#
# needs: nothing
set -uo pipefail
cd "$(dirname "$0")/.."
guide=docs/engine.md

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One file per fenced block: NNN.cpp, NNN.cmake, NNN.sprite or NNN.other.
awk -v dir="$work" '
    /^[[:space:]]*```/ {
        if (inside) { inside = 0; close(file); next }
        inside = 1; n++
        # A block in a list is indented; its fence may be too.
        lang = $0
        sub(/^[[:space:]]*```/, "", lang)
        if (lang != "cpp" && lang != "cmake" && lang != "sprite") lang = "other"
        file = sprintf("%s/%03d.%s", dir, n, lang)
        printf "" > file
        next
    }
    inside { print > file }
' "$guide"

strip() { sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$@"; }

# found BLOCK FILES...: whether the block is a run of whole lines of one file.
found() {
    local block=$1 mode=$2 needle hay
    shift 2
    if [ "$mode" = exact ]; then needle=$(cat "$block"); else needle=$(strip "$block"); fi
    for source in "$@"; do
        if [ "$mode" = exact ]; then hay=$(cat "$source"); else hay=$(strip "$source"); fi
        hay=$'\n'"$hay"$'\n'
        [[ "$hay" == *$'\n'"$needle"$'\n'* ]] && return 0
    done
    return 1
}

failures=0
checked=0
for block in "$work"/*; do
    [ -e "$block" ] || continue
    case "$block" in
    *.cpp) found "$block" strip examples/*.cpp engine/template/*.cpp engine/template/*.h || { echo "test-guide: not in any example:"; failures=$((failures + 1)); cat "$block"; } ;;
    *.cmake) found "$block" strip examples/CMakeLists.txt engine/*/platform.cmake || { echo "test-guide: not in examples/CMakeLists.txt:"; failures=$((failures + 1)); cat "$block"; } ;;
    *.sprite) found "$block" exact examples/sprites/*.sprite || { echo "test-guide: not in any example sprite:"; failures=$((failures + 1)); cat "$block"; } ;;
    *) continue ;;
    esac
    checked=$((checked + 1))
done

if [ "$checked" -eq 0 ]; then
    echo "test-guide: FAILED: no code blocks found in $guide"
    exit 1
fi
if [ "$failures" -ne 0 ]; then
    echo "test-guide: FAILED: $failures of $checked code blocks of $guide are not in the examples"
    exit 1
fi
echo "test-guide: all $checked code blocks of $guide appear in the examples"
