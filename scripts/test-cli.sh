#!/usr/bin/env bash
# The command line: "brevane --help" and "brevane --version" answer on
# standard output and exit 0 (with or without --fullscreen, which asks for
# the game full screen); any other argument is refused with status 2 and
# a message on standard error that names it and points to --help, before the
# game starts: no window (the runs below point DISPLAY at a display that does
# not exist, where opening a window would abort the program), and no log or
# high-score file in the working directory.
# Usage: scripts/test-cli.sh [build-dir]   (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -ms "${1:-build}")
binary="$build_dir/run/brevane"
if [ ! -x "$binary" ]; then
    echo "test-cli: FAILED: no game binary at $binary (build first)"
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brevane-cli-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "test-cli: FAILED: $*"
    failures=$((failures + 1))
}

# run DIR ARGS...: runs the game in DIR with no usable display; sets status,
# out and err.
run() {
    local dir=$1
    shift
    (cd "$dir" && DISPLAY=:31999 timeout 20 "$binary" "$@" >"$work/out" 2>"$work/err")
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# --help and --version need no run folder: answered from an empty directory.
empty="$work/empty"
mkdir "$empty"

run "$empty" --help
[ "$status" -eq 0 ] || fail "--help: exit status $status, expected 0"
[ -z "$err" ] || fail "--help: wrote to standard error: $err"
for word in "Usage: brevane" --test --version --fullscreen --terminal F11 "w or space" esc bv-font.ttf Resources/ \
    brevane.log highscores.csv gametests_results.txt highscores.csv.testbackup; do
    grep -qF -- "$word" <<<"$out" || fail "--help: the usage does not mention \"$word\""
done

# The version the build was configured with.
version=$(sed -n 's/^project(brevane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
run "$empty" --version
[ "$status" -eq 0 ] || fail "--version: exit status $status, expected 0"
[ -z "$err" ] || fail "--version: wrote to standard error: $err"
[ "$out" = "brevane $version" ] || fail "--version printed \"$out\", expected \"brevane $version\""

# Both: the first one asked is answered.
run "$empty" --version --help
[ "$status" -eq 0 ] && [ "$out" = "brevane $version" ] ||
    fail "--version --help: status $status, printed \"$out\""

# --fullscreen goes with either: the question is answered, no window opens.
run "$empty" --fullscreen --help
[ "$status" -eq 0 ] && grep -qF "Usage: brevane" <<<"$out" ||
    fail "--fullscreen --help: status $status, printed \"$out\""

[ -z "$(ls -A "$empty")" ] || fail "--help or --version left files behind: $(ls -A "$empty")"

# Refused arguments, in a copy of the run folder where the game could start.
game="$work/game"
mkdir "$game"
cp -r "$build_dir/run/." "$game/"
rm -f "$game/brevane.log" "$game/highscores.csv"
refused_cases=(
    "--bogus|--bogus"
    "-h|-h"
    "play|play"
    "--TEST|--TEST"
    "--test=1|--test=1"
    "|"
    "--help --bogus|--bogus"
    "--version extra|extra"
    "--bogus --test|--bogus"
    "--fullscreen --bogus|--bogus"
    "--fullscreen=1|--fullscreen=1"
)
for case in "${refused_cases[@]}"; do
    args=${case%%|*}
    named=${case#*|}
    if [ -z "$args" ]; then
        run "$game" ""
    else
        # shellcheck disable=SC2086 # the words are the arguments
        run "$game" $args
    fi
    what="brevane $args"
    [ "$status" -eq 2 ] || fail "$what: exit status $status, expected 2 (stderr: $err)"
    [ -z "$out" ] || fail "$what: wrote to standard output: $out"
    grep -qF -- "'$named'" <<<"$err" || fail "$what: standard error does not name '$named': $err"
    grep -qF -- "--help" <<<"$err" || fail "$what: standard error does not point to --help: $err"
    for file in brevane.log highscores.csv; do
        if [ -e "$game/$file" ]; then
            fail "$what: $file was created"
            rm -f "$game/$file"
        fi
    done
done

if [ $failures -ne 0 ]; then
    exit 1
fi
echo "test-cli: passed (--help, --version, ${#refused_cases[@]} refused command lines)"
