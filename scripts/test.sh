#!/usr/bin/env bash
# Builds everything and runs every test; exits non-zero on any failure.
#
# Usage: scripts/test.sh [--quick]
#   --quick   the unit tests only (ctest), skipping the extra checks
#             scripts/test-*.sh (sanitizers, end-to-end, self-test, fuzzing,
#             package, ...)
set -uo pipefail
cd "$(dirname "$0")/.."

quick=no
case "${1:-}" in
--quick) quick=yes ;;
"") ;;
*)
    echo "usage: scripts/test.sh [--quick]" >&2
    exit 2
    ;;
esac

scripts/setup.sh || exit 1
scripts/build.sh || exit 1

status=0
step() {
    local name=$1 started
    shift
    echo "== $name"
    started=$(date +%s)
    if ! "$@"; then
        echo "== FAILED: $*"
        status=1
    fi
    echo "== $name took $(($(date +%s) - started)) s"
}

step "unit tests" scripts/with-display.sh ctest --test-dir build --output-on-failure
if [ "$quick" = yes ]; then
    skipped=()
    for extra in scripts/test-*.sh; do
        [ -x "$extra" ] && skipped+=("$(basename "$extra")")
    done
    echo "== quick run: unit tests only; skipped the extra checks: ${skipped[*]}"
else
    for extra in scripts/test-*.sh; do
        [ -x "$extra" ] && step "$extra" "$extra"
    done
fi

if [ $status -ne 0 ]; then
    echo "== some tests failed"
elif [ "$quick" = yes ]; then
    echo "== all unit tests passed (quick run)"
else
    echo "== all tests passed"
fi
exit $status
