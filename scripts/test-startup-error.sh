#!/usr/bin/env bash
# Starts the game without its font file and checks that it refuses to start
# with exit status 1 and says why on standard error. Run from the repository
# root after the build (the run folder is build/run).
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
run_dir="${BREVANE_RUN_DIR:-$root/build/run}"

if [ ! -x "$run_dir/brevane" ]; then
    echo "test-startup-error: no game binary at $run_dir/brevane (build first)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$run_dir/." "$work/"
rm -f "$work/bv-font.ttf"

(cd "$work" && timeout 60 "$root/scripts/with-display.sh" ./brevane >"$work/stdout.txt" 2>"$work/stderr.txt")
status=$?

failed=0
if [ "$status" -ne 1 ]; then
    echo "test-startup-error: exit status $status, expected 1" >&2
    failed=1
fi
if ! grep -q "Error starting game manager!" "$work/stderr.txt"; then
    echo "test-startup-error: standard error lacks \"Error starting game manager!\"" >&2
    failed=1
fi
if ! grep -q "bv-font.ttf" "$work/stderr.txt"; then
    echo "test-startup-error: standard error does not name bv-font.ttf" >&2
    failed=1
fi
if [ "$failed" -ne 0 ]; then
    echo "--- standard error was:" >&2
    cat "$work/stderr.txt" >&2
    exit 1
fi
echo "test-startup-error: refused to start without its font, as expected"
