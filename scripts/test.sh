#!/usr/bin/env bash
# Builds what the checks need and runs them; exits non-zero on any failure.
#
# Usage: scripts/test.sh [--quick | --list | CHECK...]
#   (none)     every check: the unit tests and every other scripts/test-*.sh
#   --quick    the build and the unit tests only: the one to run on every change
#   CHECK...   only these checks (by name: unit, asan, window, ... or the
#              script's name), with the builds they need
#   --list     the checks and what each one needs; nothing is run
#
# A check is a script scripts/test-NAME.sh that also runs on its own. Its
# header comment tells this runner what it needs:
#   # needs: build        the build trees it uses, made before it starts:
#                         build (scripts/build.sh), build-asan
#                         (scripts/build-asan.sh), build-tsan
#                         (scripts/build-tsan.sh), build-web (scripts/web.sh);
#                         "nothing" when it needs none
#   # load: heavy         it keeps the processors busy (ctest -j, fuzzers,
#                         compilers); a check without the line mostly waits
#                         (windows, key presses, frames played in real time)
#   # lock: NAME          it uses something of the machine's that one check at
#                         a time may use (deb: the installed package), held as
#                         /tmp/brevane-NAME.lock, also against other runs
# A check that opens windows starts a virtual screen of its own
# (scripts/lib/checks.sh), so such checks run side by side.
#
# The builds run one after the other, each with all the processors
# (CMAKE_BUILD_PARALLEL_LEVEL or nproc jobs). A check starts as soon as the
# builds it needs are done: heavy ones at most half as many at a time as
# there are processors (at least one), all of them at most two more than the
# processors. Builds and heavy checks run at a lower priority (nice), so that
# the checks that play the game in real time get a processor when they want
# one. Each check's output is printed when it ends and kept in
# build/test-logs/NAME.log; "== NAME took N s" gives each step's time, and a
# summary of all of them ends the run.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
. scripts/lib/checks.sh

usage() {
    echo "usage: scripts/test.sh [--quick | --list | CHECK...]" >&2
    exit 2
}

# --- The checks and what they need -------------------------------------------

# Longest first: of the checks that are ready, the one listed first starts first.
ORDER=(asan unit fuzz tsan deb selftest package window web e2e)

declare -A NEEDS LOAD LOCK
checks=()
header() { # SCRIPT KEY
    sed -n "s/^# $2: *//p" "$1" | head -n 1
}
for script in scripts/test-*.sh; do
    [ -x "$script" ] || continue
    name=${script#scripts/test-}
    name=${name%.sh}
    checks+=("$name")
    NEEDS[$name]=$(header "$script" needs)
    [ "${NEEDS[$name]}" = nothing ] && NEEDS[$name]=""
    LOAD[$name]=$(header "$script" load)
    LOCK[$name]=$(header "$script" lock)
done
ordered=()
for name in "${ORDER[@]}" "${checks[@]}"; do
    [ -n "${NEEDS[$name]+set}" ] && [[ " ${ordered[*]} " != *" $name "* ]] && ordered+=("$name")
done

# The builds, in the order they run, and what makes each one.
BUILDS=(build build-asan build-tsan build-web)
declare -A BUILD_COMMAND=([build]=scripts/build.sh [build-asan]=scripts/build-asan.sh
    [build-tsan]=scripts/build-tsan.sh [build-web]=scripts/web.sh)

chosen=()
case "${1:-}" in
"") chosen=("${ordered[@]}") ;;
--quick)
    [ $# -eq 1 ] || usage
    chosen=(unit)
    ;;
--list)
    [ $# -eq 1 ] || usage
    for name in "${ordered[@]}"; do
        printf '%-14s needs %-10s %-6s %s\n' "$name" "${NEEDS[$name]:-nothing}" \
            "${LOAD[$name]:-light}" "${LOCK[$name]:+lock ${LOCK[$name]}}"
    done
    exit 0
    ;;
-*) usage ;;
*)
    for arg in "$@"; do
        name=${arg#scripts/}
        name=${name#test-}
        name=${name%.sh}
        if [ -z "${NEEDS[$name]+set}" ]; then
            echo "test.sh: no check named '$arg' (scripts/test.sh --list shows them)" >&2
            exit 2
        fi
        chosen+=("$name")
    done
    ;;
esac

builds=()
for tree in "${BUILDS[@]}"; do
    for name in "${chosen[@]}"; do
        if [[ " ${NEEDS[$name]} " == *" $tree "* ]]; then
            builds+=("$tree")
            break
        fi
    done
done

# --- Running -----------------------------------------------------------------

mkdir -p build/test-logs
logs=$repo/build/test-logs
run_started=$SECONDS
status=0
declare -A STATE STARTED TOOK PID_OF
for item in "${builds[@]}" "${chosen[@]}"; do
    STATE[$item]=waiting
done
summary=()

processors=$(job_count)
heavy_limit=$((processors / 2 > 1 ? processors / 2 : 1))
check_limit=$((processors + 2))

# start ITEM COMMAND...: runs it in the background, its output in its log.
start() {
    local item=$1
    shift
    STATE[$item]=running
    STARTED[$item]=$SECONDS
    echo "== $item started ($((SECONDS - run_started)) s into the run)"
    "$@" >"$logs/$item.log" 2>&1 </dev/null &
    PID_OF[$!]=$item
}

running_count() { # [heavy]
    local item count=0
    for item in "${chosen[@]}"; do
        [ "${STATE[$item]}" = running ] || continue
        [ "${1:-}" = heavy ] && [ "${LOAD[$item]}" != heavy ] && continue
        count=$((count + 1))
    done
    echo $count
}

# What is ready and has room starts: the next build when none runs, then
# the checks whose builds are done, in ORDER.
start_what_can() {
    local tree item need ready
    for tree in "${builds[@]}"; do
        [ "${STATE[$tree]}" = running ] && break
        if [ "${STATE[$tree]}" = waiting ]; then
            start "$tree" nice -n 10 "${BUILD_COMMAND[$tree]}"
            break
        fi
    done
    for item in "${chosen[@]}"; do
        [ "${STATE[$item]}" = waiting ] || continue
        ready=yes
        for need in ${NEEDS[$item]}; do
            case "${STATE[$need]:-}" in
            passed) ;;
            failed | "not run")
                STATE[$item]="not run"
                summary+=("$(printf '%-14s not run: %s failed' "$item" "$need")")
                echo "== $item not run: $need failed"
                status=1
                ready=no
                break
                ;;
            *) ready=no ;;
            esac
        done
        [ "$ready" = yes ] || continue
        [ "$(running_count)" -lt "$check_limit" ] || return
        if [ "${LOAD[$item]}" = heavy ]; then
            [ "$(running_count heavy)" -lt "$heavy_limit" ] || continue
        fi
        local command=("scripts/test-$item.sh")
        [ -n "${LOCK[$item]}" ] && command=(flock "/tmp/brevane-${LOCK[$item]}.lock" "${command[@]}")
        [ "${LOAD[$item]}" = heavy ] && command=(nice -n 10 "${command[@]}")
        start "$item" "${command[@]}"
    done
}

# Waits for the next item to end and reports it.
finish_next() {
    local pid item code
    wait -n -p pid
    code=$?
    item=${PID_OF[$pid]}
    unset "PID_OF[$pid]"
    TOOK[$item]=$((SECONDS - STARTED[$item]))
    if [ $code -eq 0 ]; then
        STATE[$item]=passed
    else
        STATE[$item]=failed
        status=1
    fi
    # A build's output is its compiler's progress: shown only when it fails.
    if [ -n "${BUILD_COMMAND[$item]+set}" ] && [ $code -eq 0 ]; then
        echo "== $item built"
    else
        echo "== $item: output"
        cat "$logs/$item.log"
        [ $code -eq 0 ] || echo "== FAILED: $item (exit status $code)"
    fi
    echo "== $item took ${TOOK[$item]} s"
    summary+=("$(printf '%-14s %-7s %4d s' "$item" "${STATE[$item]}" "${TOOK[$item]}")")
}

# Every package first, the browser build's too when it is needed: apt-get
# cannot install beside the .deb check's apt-get.
setup=(scripts/setup.sh)
[[ " ${builds[*]} " == *" build-web "* ]] && setup+=(--web)
if ! "${setup[@]}"; then
    echo "== FAILED: ${setup[*]}"
    exit 1
fi
for _ in $(seq 1000); do
    start_what_can
    [ ${#PID_OF[@]} -gt 0 ] || break
    finish_next
done

for item in "${builds[@]}" "${chosen[@]}"; do
    if [ "${STATE[$item]}" = waiting ]; then
        summary+=("$(printf '%-14s not run: needs %s' "$item" "${NEEDS[$item]:-?}")")
        status=1
    fi
done
echo "== summary ($processors processors; the whole run took $((SECONDS - run_started)) s)"
printf '   %s\n' "${summary[@]}"
if [ $status -ne 0 ]; then
    echo "== some tests failed"
elif [ "${1:-}" = --quick ]; then
    echo "== all unit tests passed (quick run: the other checks are scripts/test.sh --list)"
else
    echo "== all tests passed"
fi
exit $status
