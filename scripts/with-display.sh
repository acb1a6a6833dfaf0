#!/usr/bin/env bash
# Runs a command with a display and an audio device: on a virtual screen of
# its own (Xvfb, 1600 x 1400) when there is no display, with OpenAL's silent
# output when there is no sound card. Exits with the command's status.
set -uo pipefail
. "$(dirname "$0")/lib/checks.sh"
use_display
"$@"
