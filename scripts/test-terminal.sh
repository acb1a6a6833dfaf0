#!/usr/bin/env bash
# The game in a real terminal, with no display: played in tmux (send-keys in,
# capture-pane out) from a scratch copy of the run folder. A whole run: the
# title in 24-bit colour, P, the terminal made too small and large again, a
# tap of W (one hop), W held at the terminal's repeat rate (it keeps
# hopping), a death, initials, the table saved, Q; an 80 x 24 terminal (the
# message and status 1); Escape, Ctrl+C, SIGTERM, SIGHUP and a crash signal.
# After each the exit status is checked and the terminal must be as the
# game found it (its settings, the main screen, the cursor). Then over ssh to
# an sshd of the test's own on a loopback port (openssh-server): a game in
# 256 colours ended with Escape, and one whose connection is dropped, which
# must end through the engine. A build without the terminal platform skips.
# Usage: scripts/test-terminal.sh [build-dir]   (default: build)
#
# needs: build
set -uo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 -I scripts/terminal-test.py "$(realpath -ms "${1:-build}")"
