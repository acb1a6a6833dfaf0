#!/usr/bin/env bash
# The game as a Debian package: builds the packages with cpack, checks them
# with lintian, installs the game's package with apt-get, runs
# "brevane --version", and plays the installed game from another folder with
# a fresh HOME (title screen, high-score table, Escape), checking that the
# table's and the log's folders were made in the player's XDG folders and
# nothing was written to the working folder; runs the installed self-test,
# which writes in its working folder only. The package is removed at the
# end, also when a check fails, leaving the machine as it was. Also checks
# the desktop entry, the AppStream metadata, the icons and the man page as
# installed, and that the game's .tar.gz runs from wherever it is unpacked.
# Usage: scripts/test-deb.sh [build-dir]   (default: build)
#
# needs: build
# lock: deb
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/checks.sh
build_dir=$(realpath -ms "${1:-build}")
# The game's window needs a display.
use_display

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
scratch_folder scratch brevane-deb
installed_here=no
failures=0

fail() {
    echo "test-deb: FAILED: $*"
    failures=$((failures + 1))
}

remove_package() {
    if [ "$installed_here" = yes ]; then
        $sudo apt-get remove --purge -y -qq brevane >/dev/null 2>&1 ||
            echo "test-deb: FAILED: could not remove the brevane package"
    fi
}
at_exit remove_package

version=$(sed -n 's/^project(brevane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
started=$SECONDS

# --- Packages -----------------------------------------------------------------

rm -rf "$build_dir/packages"
if ! (cd "$build_dir" && cpack >"$scratch/cpack.txt" 2>&1); then
    cat "$scratch/cpack.txt"
    echo "test-deb: FAILED: cpack"
    exit 1
fi
game_deb=$(ls "$build_dir"/packages/brevane_*.deb 2>/dev/null | head -n 1)
dev_deb=$(ls "$build_dir"/packages/libbrevane-dev_*.deb 2>/dev/null | head -n 1)
game_tgz=$(ls "$build_dir"/packages/brevane-*.tar.gz 2>/dev/null | head -n 1)
for made in "$game_deb" "$dev_deb" "$game_tgz"; do
    [ -n "$made" ] || {
        echo "test-deb: FAILED: cpack made $(ls "$build_dir/packages")"
        exit 1
    }
done
echo "test-deb: cpack made $(cd "$build_dir/packages" && ls ./*.deb ./*.tar.gz | tr '\n' ' ')" \
    "in $((SECONDS - started)) s"

# Each package holds what is its own: the engine's files are not in the game's.
dpkg-deb -c "$game_deb" | awk '{print $6}' >"$scratch/game-files.txt"
dpkg-deb -c "$dev_deb" | awk '{print $6}' >"$scratch/dev-files.txt"
for file in ./usr/games/brevane ./usr/share/games/brevane/bv-font.ttf \
    ./usr/share/games/brevane/bv-font-LICENSE.txt \
    ./usr/share/games/brevane/Resources/Sprites/player.sprite \
    ./usr/share/games/brevane/Resources/Sounds/outside.wav \
    ./usr/share/games/brevane/Resources/icon.png ./usr/share/doc/brevane/copyright \
    ./usr/share/man/man6/brevane.6.gz; do
    grep -qxF "$file" "$scratch/game-files.txt" || fail "the game's package lacks $file"
done
for file in ./usr/lib/libbrevane_engine.a ./usr/include/brevane/engine/GameManager.h \
    ./usr/lib/cmake/brevane/brevaneConfig.cmake ./usr/share/doc/libbrevane-dev/copyright \
    ./usr/share/doc/libbrevane-dev/docs/engine.md \
    ./usr/share/doc/libbrevane-dev/examples/CMakeLists.txt; do
    grep -qxF "$file" "$scratch/dev-files.txt" || fail "the development package lacks $file"
done
if grep -E '^\./usr/(include|lib)/.' "$scratch/game-files.txt"; then
    fail "the game's package holds the engine's development files above"
fi
if grep -E '^\./usr/(games|bin|share/games/brevane)/.' "$scratch/dev-files.txt"; then
    fail "the development package holds the game's files above"
fi
depends=$(dpkg-deb -f "$game_deb" Depends)
grep -q 'libsfml-graphics2.5' <<<"$depends" ||
    fail "the game's dependencies do not name SFML: $depends"
grep -q 'Bitstream-Vera' <(dpkg-deb --fsys-tarfile "$game_deb" |
    tar -xO ./usr/share/doc/brevane/copyright) || fail "the copyright file lacks the font's licence"

# Lintian, pedantic checks and information tags included: no errors and no
# warnings, and no hardening tag (the binaries are built with
# dpkg-buildflags' flags). Warnings accepted, with the reason:
#   (none at present)
# The information and pedantic tags left are listed.
accepted_warnings=()
lintian --pedantic --info --tag-display-limit 0 "$game_deb" "$dev_deb" >"$scratch/lintian-all.txt" 2>&1
grep -E '^[EW]: ' "$scratch/lintian-all.txt" >"$scratch/lintian.txt"
grep -E '^[EWIP]: .*hardening-' "$scratch/lintian-all.txt" >>"$scratch/lintian.txt"
if grep -qE '^[IP]: ' "$scratch/lintian-all.txt"; then
    echo "test-deb: lintian's information and pedantic tags:"
    grep -E '^[IP]: ' "$scratch/lintian-all.txt" | sed 's/^/    /'
fi
for tag in "${accepted_warnings[@]}"; do
    grep -v -- " $tag" "$scratch/lintian.txt" >"$scratch/lintian.left" || true
    mv "$scratch/lintian.left" "$scratch/lintian.txt"
done
if [ -s "$scratch/lintian.txt" ]; then
    cat "$scratch/lintian.txt"
    fail "lintian reports the errors or warnings above"
fi
echo "test-deb: lintian checked both packages ($((SECONDS - started)) s so far)"

# --- The archive for other systems ----------------------------------------------

# The archive unpacks into one folder named as it is, the game in its bin/
# (as the README says); unpacked anywhere, the game finds its data in the
# archive's own share/.
mkdir -p "$scratch/unpacked" "$scratch/elsewhere"
tar -xzf "$game_tgz" -C "$scratch/unpacked"
unpacked="$scratch/unpacked/$(basename "$game_tgz" .tar.gz)/"
[ "$(ls "$scratch/unpacked")" = "$(basename "$game_tgz" .tar.gz)" ] && [ -x "${unpacked}bin/brevane" ] ||
    fail "the archive does not unpack into $(basename "$game_tgz" .tar.gz)/bin/brevane:" \
        "$(tar -tzf "$game_tgz" | head -n 3 | tr '\n' ' ')"
help=$(cd "$scratch/elsewhere" && HOME="$scratch/elsewhere" "${unpacked}bin/brevane" --help)
grep -qF "data from       ${unpacked}share/games/brevane/" <<<"$help" ||
    fail "the unpacked archive's game does not find its data: $(grep -A3 'This start' <<<"$help")"

# --- Installed ----------------------------------------------------------------

if dpkg-query -W -f='${Status}' brevane 2>/dev/null | grep -q "install ok installed"; then
    echo "test-deb: brevane is already installed on this machine; the install checks are" \
        "skipped so as not to replace it"
    [ $failures -eq 0 ] || exit 1
    exit 0
fi
installed_here=yes
if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$game_deb" \
    >"$scratch/apt.txt" 2>&1; then
    cat "$scratch/apt.txt"
    echo "test-deb: FAILED: apt-get install $game_deb"
    exit 1
fi

# Debian keeps games in /usr/games, which a login puts on PATH.
export PATH="$PATH:/usr/games"
[ "$(command -v brevane)" = /usr/games/brevane ] ||
    fail "brevane is not /usr/games/brevane but '$(command -v brevane)'"
out=$(brevane --version 2>&1)
[ "$out" = "brevane $version" ] || fail "brevane --version printed \"$out\""

desktop-file-validate /usr/share/applications/org.brevane.Brevane.desktop ||
    fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.brevane.Brevane.metainfo.xml \
    >"$scratch/appstream.txt" 2>&1 || {
    cat "$scratch/appstream.txt"
    fail "appstreamcli validate"
}
grep -qF "<release version=\"$version\"" /usr/share/metainfo/org.brevane.Brevane.metainfo.xml ||
    fail "the metadata's latest release is not $version"
for size in 16 22 24 32 48 64 128 256; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/org.brevane.Brevane.png
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] ||
        fail "no ${size}x${size} icon at $icon"
done
[ -f /usr/share/icons/hicolor/scalable/apps/org.brevane.Brevane.svg ] || fail "no scalable icon"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l /usr/share/man/man6/brevane.6.gz 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the man page: $man_warnings"

# The installed game, started from an empty folder by a player with a fresh
# home: it reads the installed data and writes only in the player's folders.
home="$scratch/home"
work="$scratch/work"
mkdir -p "$home" "$work"
(cd "$work" && exec env -u XDG_DATA_HOME -u XDG_STATE_HOME HOME="$home" brevane \
    >"$scratch/game.out" 2>&1) &
game_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^brevane$' | head -n 1)
if [ -z "$wid" ]; then
    fail "the installed game's window did not appear ($(cat "$scratch/game.out"))"
    kill "$game_pid" 2>/dev/null
else
    timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the game's window"
    sleep 1.5
    # The high-score table, read from the player's data folder, then back
    # to the menu, and Escape.
    xdotool key --delay 150 h
    sleep 0.5
    xdotool key --delay 150 x
    sleep 0.3
    xdotool key Escape
fi
for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid"
    fail "the installed game did not end after Escape"
fi
wait "$game_pid"
status=$?
[ "$status" -eq 0 ] || fail "the installed game's exit status $status ($(cat "$scratch/game.out"))"

log="$home/.local/state/brevane/brevane.log"
if [ ! -f "$log" ]; then
    fail "no log at $log (the home holds: $(cd "$home" && find . | tr '\n' ' '))"
else
    loaded=$(grep -c 'successful!' "$log")
    [ "$loaded" -ge 5 ] || fail "the installed data did not load: $loaded sprites in the log"
    grep -q -- '---brevane log end---' "$log" || fail "the log has no end banner"
fi
for folder in .local/state/brevane .local/share/brevane; do
    mode=$(stat -c '%a' "$home/$folder" 2>/dev/null)
    [ "$mode" = 700 ] || fail "$folder: mode '$mode', expected a private folder (700)"
done
[ -z "$(ls -A "$work")" ] || fail "the game wrote to the working folder: $(ls -A "$work")"

# The installed self-test: the installed data, and every file it writes in
# the working directory, nothing in the player's folders.
test_home="$scratch/test-home"
test_work="$scratch/test-work"
mkdir -p "$test_home" "$test_work"
(cd "$test_work" && one_timed_selftest env -u XDG_DATA_HOME -u XDG_STATE_HOME \
    HOME="$test_home" timeout 300 brevane --test >"$scratch/selftest.out" 2>&1)
status=$?
results=$(cat "$test_work/gametests_results.txt" 2>/dev/null)
[ "$status" -eq 0 ] && [ "${results#* }" = 0 ] ||
    fail "the installed self-test: exit status $status, results '$results'" \
        "($(tail -n 3 "$scratch/selftest.out"))"
[ -f "$test_work/brevane.log" ] || fail "the installed self-test wrote no brevane.log in its folder"
[ -z "$(ls -A "$test_home")" ] ||
    fail "the installed self-test wrote in the player's home: $(cd "$test_home" && find . -mindepth 1)"

echo "test-deb: $((SECONDS - started)) s"
if [ $failures -ne 0 ]; then
    echo "test-deb: $failures check(s) failed"
    exit 1
fi
echo "test-deb: passed (lintian clean, installed, played from another folder; files in" \
    "\$HOME/.local/state/brevane and \$HOME/.local/share/brevane)"
