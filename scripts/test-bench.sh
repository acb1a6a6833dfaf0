#!/usr/bin/env bash
# The benchmarks still run: each one briefly, from a scratch copy of the run
# folder under a display (the move benchmark needs neither, but is run the
# same way). Their figures vary with the machine and are not checked; a
# benchmark that fails to start, crashes or prints no result fails.
# Usage: scripts/test-bench.sh [build-dir]   (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
build_dir=$(realpath -ms "${1:-build}")
if [ ! -x "$build_dir/bin/frame_bench" ] || [ ! -x "$build_dir/bin/present_bench" ] ||
    [ ! -x "$build_dir/bin/move_bench" ] || [ ! -x "$build_dir/bin/title_bench" ]; then
    echo "test-bench: skipped: the benchmarks were not built (Google Benchmark missing?)"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build_dir/run/Resources" "$build_dir/run/bv-font.ttf" "$work/"
failures=0
run() {
    local name=$1 expect=$2
    shift 2
    if ! (cd "$work" && "$repo/scripts/with-display.sh" "$@") >"$work/$name.out" 2>&1; then
        echo "test-bench: FAILED: $name exited with an error:"
        tail -n 20 "$work/$name.out"
        failures=$((failures + 1))
    elif ! grep -qE "$expect" "$work/$name.out"; then
        echo "test-bench: FAILED: $name printed no result (looked for: $expect):"
        tail -n 20 "$work/$name.out"
        failures=$((failures + 1))
    else
        grep -E "$expect" "$work/$name.out" | head -n 4
    fi
}

run frame_bench '^BM_FlushAndSwap' "$build_dir/bin/frame_bench" --benchmark_min_time=0.01
run present_bench '^  map ' "$build_dir/bin/present_bench" --rounds 1 --frames 3
run move_bench '^BM_Move/cells:1000000000/' "$build_dir/bin/move_bench" --benchmark_min_time=0.01
run title_bench '^BM_TitleHighScores/fifo' "$build_dir/bin/title_bench" --benchmark_min_time=0.01
# Built only where the terminal platform is.
if [ -x "$build_dir/bin/terminal_bench" ]; then
    run terminal_bench '^  key to the hop on screen' "$build_dir/bin/terminal_bench" --seconds 1 --hops 3
fi
[ $failures -eq 0 ] && echo "test-bench: passed"
exit $((failures > 0))
