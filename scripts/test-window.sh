#!/usr/bin/env bash
# The game's window on a small, the test and a 4K screen, each a virtual
# screen of its own (Xvfb; with no window manager, the window stays exactly
# where and as large as the game makes it):
#   1366 x 768   the window fits on the screen, centred, at no negative
#                position, in the picture's 23:15 shape; resized wider and
#                then taller, the drawn picture keeps its shape and scales
#                evenly, with bars on the long side; started with
#                --fullscreen, the window is the whole screen;
#   1600 x 1400  the window is the full 1472 x 960, centred, with the owl
#                as its icon; F11 (a real key press) makes it the whole
#                screen with the picture letterboxed, and F11 again brings
#                back the same window; moved, F11 twice brings it back where
#                it was;
#   3840 x 2160  the window is twice the picture, 2944 x 1920, centred;
#   1600 x 1400 with a window manager (openbox): maximised, F11 twice
#                brings the window back maximised.
# The game is quit with Escape each time and must end with status 0.
# Screenshots of the whole screen go to <build>/screenshots/window-*.png.
# With --update-screenshots the README's screenshots are made anew from them:
# docs/4k.png (the 4K screen, scaled to half, the window outlined),
# docs/4k-detail.png (part of the window at the screen's own pixels) and
# docs/small-screen.png (1366 x 768, the window outlined), and the window
# alone on the 1600 x 1400 screen, docs/title.png (the title screen) and
# docs/forest.png (a forest after P), which the AppStream metadata shows.
# Usage: scripts/test-window.sh [--update-screenshots] [build-dir]
#        (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/lib/checks.sh

PICTURE_WIDTH=1472
PICTURE_HEIGHT=960
# Room the window leaves on the screen (engine/WindowFit.h).
MARGIN_WIDTH=64
MARGIN_HEIGHT=96

if [ "${1:-}" != --on-screen ]; then
    update=no
    if [ "${1:-}" = --update-screenshots ]; then
        update=yes
        shift
    fi
    build_dir=$(realpath -ms "${1:-build}")
    if [ ! -x "$build_dir/run/brevane" ]; then
        echo "test-window: FAILED: no game binary in $build_dir/run (build first)"
        exit 1
    fi
    status=0
    for screen in 1366x768 1600x1400 3840x2160; do
        on_new_display "$screen" "$0" --on-screen "$screen" "$build_dir" || status=1
    done
    xvfb-run -a -s "-screen 0 1600x1400x24" "$0" --on-screen 1600x1400 "$build_dir" \
        --window-manager || status=1
    if [ $status -eq 0 ] && [ $update = yes ]; then
        shots="$build_dir/screenshots"
        # outline SCREEN: the window's edge drawn on the screenshot, which is
        # black on black otherwise.
        outline() {
            local left top width height
            read -r left top width height <"$shots/window-$1.geometry"
            echo "rectangle $left,$top $((left + width - 1)),$((top + height - 1))"
        }
        # window_only SCREEN SHOT OUT: the window's part of a screenshot.
        window_only() {
            local left top width height
            read -r left top width height <"$shots/window-$1.geometry"
            convert "$2" -crop "${width}x${height}+${left}+${top}" +repage -strip "$3"
        }
        convert "$shots/window-3840x2160.png" -fill none -stroke gray40 -strokewidth 4 \
            -draw "$(outline 3840x2160)" -resize 50% "$repo/docs/4k.png" &&
            convert "$shots/window-3840x2160.png" -crop 1280x720+1280+1100 +repage \
                "$repo/docs/4k-detail.png" &&
            convert "$shots/window-1366x768.png" -fill none -stroke gray40 -strokewidth 2 \
                -draw "$(outline 1366x768)" "$repo/docs/small-screen.png" &&
            window_only 1600x1400 "$shots/window-1600x1400.png" "$repo/docs/title.png" &&
            window_only 1600x1400 "$shots/window-1600x1400-forest.png" "$repo/docs/forest.png" &&
            echo "test-window: docs/4k.png, docs/4k-detail.png, docs/small-screen.png," \
                "docs/title.png and docs/forest.png updated" ||
            status=1
    fi
    [ $status -eq 0 ] && echo "test-window: passed"
    exit $status
fi

# --- On one virtual screen -------------------------------------------------

screen=$2
build_dir=$3
window_manager=${4:-}
screen_width=${screen%x*}
screen_height=${screen#*x}
shots="$build_dir/screenshots"
mkdir -p "$shots"

scratch_folder work brevane-window
game_pid=
stop_game() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
}
at_exit stop_game
failures=0
fail() {
    echo "test-window ($screen): FAILED: $*"
    failures=$((failures + 1))
}

cp -r "$build_dir/run/." "$work/"

if [ "$window_manager" = --window-manager ]; then
    # A window manager that keeps the desktop's conventions (EWMH), so a
    # window can be maximised.
    openbox >"$work/openbox.txt" 2>&1 &
    wm_pid=$!
    trap 'cleanup; kill "$wm_pid" 2>/dev/null' EXIT
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    screen="$screen with a window manager"
fi

# find_window: sets wid to the game's window (made anew by F11, so looked up
# again after each switch).
find_window() {
    wid=$(timeout 20 xdotool search --sync --name '^brevane$' | head -n 1)
}

# start_game ARGS...: starts the game in the work folder and waits for its
# window and its title screen.
start_game() {
    rm -f "$work/brevane.log" "$work/highscores.csv"
    (cd "$work" && exec ./brevane "$@" >"$work/stdout.txt" 2>"$work/stderr.txt") &
    game_pid=$!
    find_window
    if [ -z "$wid" ]; then
        echo "test-window ($screen): FAILED: the game window did not appear"
        cat "$work/stderr.txt"
        exit 1
    fi
    # Let the title screen be drawn.
    sleep 1.5
}

# press KEY: a real key press in the game's window.
press() {
    timeout 10 xdotool windowfocus --sync "$wid" || fail "could not focus the game window"
    xdotool key "$1"
}

# quit_game: Escape on the title screen; the game must end with status 0.
quit_game() {
    press Escape
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$game_pid" 2>/dev/null; then
        fail "the game did not end after Escape"
    else
        wait "$game_pid"
        local status=$?
        game_pid=
        [ "$status" -eq 0 ] || fail "exit status $status (stderr: $(cat "$work/stderr.txt"))"
        grep -q 'Error' "$work/brevane.log" 2>/dev/null && fail "the log reports an error"
    fi
}

# check_icon: the window's icon (_NET_WM_ICON) is the run folder's owl,
# pixel for pixel.
check_icon() {
    local verdict
    verdict=$(python3 - "$work/Resources/icon.png" \
        <(xprop -id "$wid" -notype -f _NET_WM_ICON 32c _NET_WM_ICON) <<'PYTHON'
import subprocess, sys
size = subprocess.run(["identify", "-format", "%w %h", sys.argv[1]], capture_output=True,
                      text=True, check=True).stdout.split()
rgba = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgba:-"], capture_output=True,
                      check=True).stdout
text = open(sys.argv[2]).read()
values = [int(v) for v in text.split("=", 1)[1].split(",")] if "=" in text else []
expected = [int(size[0]), int(size[1])] + [
    rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
    for i in range(0, len(rgba), 4)]
if not values:
    print("the window has no icon")
elif values[:2] != expected[:2]:
    print(f"the icon is {values[0]}x{values[1]}, the owl {expected[0]}x{expected[1]}")
elif values != expected:
    print("the icon's pixels are not the owl's")
else:
    print("ok")
PYTHON
    )
    [ "$verdict" = ok ] || fail "icon: $verdict"
}

# geometry: sets X, Y, WIDTH and HEIGHT of the game's window.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$wid")"
}

# drawn_box FILE: the box around the drawn (not black) pixels inside the
# window's area of a screenshot, relative to the window: "left top width height".
drawn_box() {
    convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -colorspace gray -threshold 25% \
        -bordercolor black -border 1 -format '%@' info: |
        awk -F'[x+]' '{ print $3 - 1, $4 - 1, $1, $2 }'
}

# check_drawn NAME: after the window changed size, checks that the drawn area
# is the first one scaled evenly into the letterboxed picture: the same shape,
# at the expected place and size.
check_drawn() {
    local name=$1
    local shot="$shots/window-$screen-$name.png"
    import -window root "$shot" 2>/dev/null
    local left top box_width box_height
    read -r left top box_width box_height < <(drawn_box "$shot")
    echo "test-window ($screen): $name ${WIDTH}x${HEIGHT}: drawn area" \
        "${box_width}x${box_height} at ($left, $top)"
    # The picture scaled evenly to fit, centred; the drawn area scales with it.
    local verdict
    verdict=$(awk -v w="$WIDTH" -v h="$HEIGHT" -v pw=$PICTURE_WIDTH -v ph=$PICTURE_HEIGHT \
        -v s0="$scale0" -v l0="$left0" -v t0="$top0" -v w0="$width0" -v h0="$height0" \
        -v l="$left" -v t="$top" -v bw="$box_width" -v bh="$box_height" '
        function abs(v) { return v < 0 ? -v : v }
        BEGIN {
            s = (w / pw < h / ph) ? w / pw : h / ph
            k = s / s0
            el = (w - pw * s) / 2 + l0 * k; et = (h - ph * s) / 2 + t0 * k
            ew = w0 * k; eh = h0 * k
            shape = (bw / bh) / (w0 / h0)
            if (abs(shape - 1) > 0.02) { printf "shape changed: %.3f of the first", shape; exit }
            if (abs(l - el) > 3 || abs(t - et) > 3 || abs(bw - ew) > 3 || abs(bh - eh) > 3) {
                printf "expected about %.0fx%.0f at (%.0f, %.0f)", ew, eh, el, et; exit
            }
            print "ok"
        }')
    [ "$verdict" = ok ] || fail "$name ${WIDTH}x${HEIGHT}: drawn area ${box_width}x${box_height}" \
        "at ($left, $top): $verdict"
}

# resized_check NAME WIDTH HEIGHT: resizes the window as a player would and
# checks the drawn area.
resized_check() {
    local name=$1 width=$2 height=$3
    xdotool windowsize "$wid" "$width" "$height"
    sleep 1
    geometry
    if [ "$WIDTH" -ne "$width" ] || [ "$HEIGHT" -ne "$height" ]; then
        fail "$name: the window is ${WIDTH}x${HEIGHT} after a resize to ${width}x${height}"
        return
    fi
    check_drawn "$name"
}

# expect_window WIDTH HEIGHT X Y WHAT: the window's geometry.
expect_window() {
    geometry
    [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ] && [ "$X" -eq "$3" ] && [ "$Y" -eq "$4" ] ||
        fail "$5: the window is ${WIDTH}x${HEIGHT} at ($X, $Y), expected $1x$2 at ($3, $4)"
}

# is_maximised: whether the window manager shows the game's window maximised.
is_maximised() {
    local state
    state=$(xprop -id "$wid" _NET_WM_STATE)
    [[ $state == *_NET_WM_STATE_MAXIMIZED_VERT* && $state == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
}

if [ "$window_manager" = --window-manager ]; then
    # Maximised, F11 twice: full screen, then the window maximised again.
    start_game
    wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
    sleep 1
    is_maximised || fail "the window could not be maximised"
    geometry
    read -r maximised_width maximised_height <<<"$WIDTH $HEIGHT"
    press F11
    sleep 1
    find_window
    expect_window "$screen_width" "$screen_height" 0 0 "after F11 on a maximised window"
    press F11
    sleep 1.5
    find_window
    is_maximised || fail "after F11 twice the window is not maximised"
    geometry
    [ "$WIDTH" -eq "$maximised_width" ] && [ "$HEIGHT" -eq "$maximised_height" ] ||
        fail "after F11 twice the window is ${WIDTH}x${HEIGHT}, maximised it was" \
            "${maximised_width}x${maximised_height}"
    echo "test-window ($screen): maximised ${maximised_width}x${maximised_height}," \
        "after F11 twice ${WIDTH}x${HEIGHT}"
    quit_game
    [ $failures -eq 0 ] && echo "test-window ($screen): passed"
    [ $failures -eq 0 ]
    exit
fi

start_game
geometry
echo "test-window ($screen): window ${WIDTH}x${HEIGHT} at ($X, $Y)"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] || fail "the window is at a negative position ($X, $Y)"
[ $((X + WIDTH)) -le "$screen_width" ] && [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    fail "the window ${WIDTH}x${HEIGHT} at ($X, $Y) reaches past the screen"
[ $((WIDTH * PICTURE_HEIGHT)) -eq $((HEIGHT * PICTURE_WIDTH)) ] ||
    fail "the window ${WIDTH}x${HEIGHT} is not the picture's 23:15 shape"
centre_x=$(((screen_width - WIDTH) / 2))
centre_y=$(((screen_height - HEIGHT) / 2))
[ $((X - centre_x)) -ge -1 ] && [ $((X - centre_x)) -le 1 ] &&
    [ $((Y - centre_y)) -ge -1 ] && [ $((Y - centre_y)) -le 1 ] ||
    fail "the window at ($X, $Y) is not centred (expected about ($centre_x, $centre_y))"
# A screen with room for a whole multiple of the picture and the margins gets
# the largest such multiple.
multiple=$(((screen_width - MARGIN_WIDTH) / PICTURE_WIDTH))
rows_multiple=$(((screen_height - MARGIN_HEIGHT) / PICTURE_HEIGHT))
[ "$rows_multiple" -lt "$multiple" ] && multiple=$rows_multiple
if [ "$multiple" -ge 1 ]; then
    [ "$WIDTH" -eq $((multiple * PICTURE_WIDTH)) ] &&
        [ "$HEIGHT" -eq $((multiple * PICTURE_HEIGHT)) ] ||
        fail "a screen with room for $multiple times the picture should get a" \
            "$((multiple * PICTURE_WIDTH))x$((multiple * PICTURE_HEIGHT)) window"
fi

import -window root "$shots/window-$screen.png" 2>/dev/null
echo "$X $Y $WIDTH $HEIGHT" >"$shots/window-$screen.geometry"
read -r left0 top0 width0 height0 < <(drawn_box "$shots/window-$screen.png")
echo "test-window ($screen): drawn area ${width0}x${height0} at ($left0, $top0)"
[ "${width0:-0}" -ge 100 ] && [ "${height0:-0}" -ge 100 ] ||
    fail "the title screen does not seem to be drawn (drawn area ${width0:-?}x${height0:-?})"
scale0=$(awk -v w="$WIDTH" -v pw=$PICTURE_WIDTH 'BEGIN { print w / pw }')

case $screen in
1366x768)
    # Both stay on the screen, so the screenshots show all of the window.
    resized_check wider 1150 500
    resized_check taller 700 700
    ;;
1600x1400)
    read -r first_width first_height first_x first_y <<<"$WIDTH $HEIGHT $X $Y"
    press F11
    sleep 1
    find_window
    expect_window "$screen_width" "$screen_height" 0 0 "after F11"
    check_drawn fullscreen
    press F11
    sleep 1
    find_window
    expect_window "$first_width" "$first_height" "$first_x" "$first_y" "after F11 twice"
    check_icon
    # Moved, the window comes back where it was, not centred.
    xdotool windowmove "$wid" 40 60
    sleep 0.5
    press F11
    sleep 1
    find_window
    press F11
    sleep 1
    find_window
    expect_window "$first_width" "$first_height" 40 60 "moved, after F11 twice"
    # A forest, for the screenshots; Escape then ends the game from play.
    xdotool windowmove "$wid" "$first_x" "$first_y"
    press p
    sleep 4
    import -window root "$shots/window-$screen-forest.png" 2>/dev/null
    ;;
esac
quit_game

if [ "$screen" = 1366x768 ]; then
    # Started full screen: the whole screen, the picture letterboxed in it.
    start_game --fullscreen
    expect_window "$screen_width" "$screen_height" 0 0 "with --fullscreen"
    check_drawn started-fullscreen
    quit_game
fi

[ $failures -eq 0 ] && echo "test-window ($screen): passed (screenshots in $shots)"
[ $failures -eq 0 ]
