#!/usr/bin/env bash
# Builds the window (normal build) and opens it on the desktop session's display.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target ferlune
readonly program=build/default/app/ferlune
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<MESSAGE
Ferlune is built ($program), but there is no display to open its window on:
DISPLAY and WAYLAND_DISPLAY are both empty (a console or an ssh session without X forwarding).
To see the window:
  - run "make run" from a terminal of your desktop session, or
  - log in with X forwarding (ssh -X this-machine) and run "make run" there, or
  - give it a virtual display to check that it starts: xvfb-run -a $program
    (the window is then invisible; close it with Ctrl+C).
MESSAGE
    exit 1
fi
exec "$program"
