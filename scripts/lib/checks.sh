# shellcheck shell=bash
# The test scripts' shared set-up, sourced by them: a scratch folder that is
# removed at exit, a virtual screen for what opens the game's window, OpenAL's
# silent output where there is no sound card, and things to do at exit.
#
#   . "$(dirname "$0")/lib/checks.sh"    (from a script in scripts/)
#   scratch_folder work brevane-e2e      $work: a new folder, removed at exit
#   use_display                          the display set, or a new 1600 x 1400 screen
#   start_display 3840x2160              a new screen of that size in any case
#   on_new_display 1366x768 CMD...       CMD on a new screen, stopped after it
#   at_exit 'kill "$pid"'                runs at exit, before what was asked earlier
#   one_timed_selftest CMD...            CMD holding the lock of self-tests that time frames
#
# A script that sources this sets no EXIT trap of its own: at_exit adds to it.
# Each virtual screen is an Xvfb that picks a free display number itself
# (-displayfd), so any number of scripts may start screens at the same time.

_exit_actions=()
_run_exit_actions() {
    local action
    for action in "${_exit_actions[@]}"; do
        eval "$action"
    done
}
trap _run_exit_actions EXIT

at_exit() {
    _exit_actions=("$1" "${_exit_actions[@]}")
}

# scratch_folder VAR NAME: a new folder named NAME-XXXXXX in TMPDIR (or /tmp)
# in VAR, removed with everything in it at exit.
scratch_folder() {
    local folder
    folder=$(mktemp -d "${TMPDIR:-/tmp}/$2-XXXXXX") || exit 1
    printf -v "$1" '%s' "$folder"
    at_exit "rm -rf '$folder'"
}

# Sounds still load and play, silently, on a machine with no sound card.
silent_audio_if_needed() {
    if ! ls /dev/snd/pcm* >/dev/null 2>&1; then
        export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
    fi
}

# start_display [WIDTHxHEIGHT]: a new virtual screen (1600 x 1400 unless
# given, tall enough that a newly centred window is not cut off) as DISPLAY,
# stopped at exit.
start_display() {
    local size=${1:-1600x1400} number_file number="" pid
    silent_audio_if_needed
    number_file=$(mktemp "${TMPDIR:-/tmp}/brevane-display-XXXXXX") || exit 1
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    pid=$!
    at_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null"
    # Xvfb writes the number once it takes connections.
    for _ in $(seq 200); do
        number=$(cat "$number_file")
        [ -n "$number" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        echo "$(basename "$0"): FAILED: the virtual screen (Xvfb) did not start" >&2
        exit 1
    fi
    export DISPLAY=":$number"
}

# use_display [WIDTHxHEIGHT]: the display already set, or a new virtual one.
use_display() {
    if [ -n "${DISPLAY:-}" ]; then
        silent_audio_if_needed
    else
        start_display "$@"
    fi
}

# on_new_display WIDTHxHEIGHT COMMAND...: runs the command on a new virtual
# screen of that size, stopped when the command ends; its status is the
# command's. (A subshell starts with no EXIT trap and nothing of the
# script's to do at exit.)
on_new_display() {
    local size=$1
    shift
    (
        _exit_actions=()
        trap _run_exit_actions EXIT
        start_display "$size"
        "$@"
    )
}

# How many jobs to run at once: CMAKE_BUILD_PARALLEL_LEVEL when set, else one
# per processor this process may use.
job_count() {
    echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}

# one_timed_selftest COMMAND...: runs a self-test of the game's window holding
# /tmp/brevane-selftest.lock, as every check does around one. The self-test
# checks that a frame of a full map fits in the frame time; on two processors
# two of them at once go over it.
one_timed_selftest() {
    flock /tmp/brevane-selftest.lock "$@"
}
