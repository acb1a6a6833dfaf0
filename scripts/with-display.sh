#!/usr/bin/env bash
# Runs a command with a display and an audio device: under Xvfb when there is
# no display, with OpenAL's silent output when there is no sound card.
set -euo pipefail
if ! ls /dev/snd/pcm* >/dev/null 2>&1; then
    export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
fi
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1400x24" "$@"
fi
exec "$@"
