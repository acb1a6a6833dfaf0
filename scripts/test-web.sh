#!/usr/bin/env bash
# The game in a real browser: builds the browser build (scripts/web.sh),
# serves build-web/ on 127.0.0.1 with python3's http.server, and plays it in
# Debian's headless Chromium through puppeteer-core (tests/web/, its version
# pinned in tests/web/package-lock.json): the title, a map, hops, a death,
# initials, and the table still there after a reload and after a restart of
# the browser, with no error logged by the page; then the table's saves as the
# browser's storage meets them (tests/web/storage-test.mjs): two tabs saving at
# once and 3 s apart, the storage's quota exceeded, and no storage at all.
# Usage: scripts/test-web.sh [--screenshot FILE]   (FILE: a picture of the forest)
#
# needs: build build-web
set -uo pipefail
cd "$(dirname "$0")/.."

fail() {
    echo "test-web: FAILED: $*"
    exit 1
}

started=$(date +%s)
scripts/web.sh >/dev/null || fail "the browser build (run scripts/web.sh to see why)"
echo "test-web: browser build ready after $(($(date +%s) - started)) s"

# npm ci starts from scratch every time; the installed tree is kept while it
# is newer than the lock file.
if [ ! tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]; then
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || fail "npm ci in tests/web"
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory build-web "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

# Runs recorded in the page replay on the desktop, and the desktop's
# recorded runs in the page, when the desktop build is there.
replays=()
if [ -x build/run/brevane ]; then
    replays=(--desktop "$PWD/build/run/brevane" --recordings tests/recordings)
fi
node tests/web/browser-test.mjs "http://127.0.0.1:$port/" "${replays[@]}" "$@" ||
    fail "the game in the browser"
node tests/web/storage-test.mjs "http://127.0.0.1:$port/" || fail "the high scores in the browser's storage"
echo "test-web: passed in $(($(date +%s) - started)) s"
