#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1
scripts/build.sh || exit 1

status=0
step() {
    echo "== $1"
    shift
    if ! "$@"; then
        echo "== FAILED: $*"
        status=1
    fi
}

step "unit tests" scripts/with-display.sh ctest --test-dir build --output-on-failure
for extra in scripts/test-*.sh; do
    [ -x "$extra" ] && step "$extra" "$extra"
done

if [ $status -eq 0 ]; then echo "== all tests passed"; else echo "== some tests failed"; fi
exit $status
