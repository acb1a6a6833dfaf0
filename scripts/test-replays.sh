#!/usr/bin/env bash
# The recorded runs kept in tests/recordings/ replay exactly: each is
# verified headless (brevane --replay FILE --verify) and must print the line
# kept beside it (FILE without .bvrec, .verified): its seeds, levels and time.
# The runs are made by scripts/make-recordings.sh: a death on a tree on the
# first map, one by a bug, a run that took the exit, a long run over several
# maps, all played by the made-up player headless, and one played in the
# window with real key presses.
# Usage: scripts/test-replays.sh [build-dir]   (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -ms "${1:-build}")
binary="$build_dir/run/brevane"
[ -x "$binary" ] || {
    echo "test-replays: FAILED: no game binary at $binary (build first)"
    exit 1
}

failures=0
count=0
for recording in tests/recordings/*.bvrec; do
    expected=$(cat "${recording%.bvrec}.verified")
    got=$(env -u DISPLAY "$binary" --replay "$recording" --verify 2>&1)
    count=$((count + 1))
    if [ "$got" != "$expected" ]; then
        echo "test-replays: FAILED: $(basename "$recording"): $got (expected: $expected)"
        failures=$((failures + 1))
    fi
done
[ "$count" -gt 0 ] || {
    echo "test-replays: FAILED: no recordings in tests/recordings/"
    exit 1
}
[ $failures -eq 0 ] || exit 1
echo "test-replays: passed ($count recorded runs replayed exactly)"
