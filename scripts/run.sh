#!/usr/bin/env bash
# Builds the window (normal build) and opens it on the desktop session's display. Without a
# display, as root, it shows the window at work instead: scripts/demo.sh runs it on a virtual
# display inside a private test network of real agents and leaves a screenshot and an export.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
readonly program=build/default/app/ferlune
readonly driver=build/default/tests/e2e/run_demo

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    cmake --build --preset default --target ferlune
    exec "$program"
fi

if ((EUID == 0)); then
    cmake --build --preset default --target ferlune run_demo
    exec scripts/demo.sh "$driver"
fi

cmake --build --preset default --target ferlune
cat >&2 <<MESSAGE
Ferlune is built ($program), but there is no display to open its window on:
DISPLAY and WAYLAND_DISPLAY are both empty (a console or an ssh session without X forwarding).
Either
  - see it at work without a display: run "sudo make run". As root, it builds a private test
    network of real agents in network namespaces, runs the window there on a virtual display,
    presses its button, and leaves a screenshot and the exported list in build/run/; or
  - open the window itself: run "make run" from a terminal of your desktop session, or log in
    with X forwarding (ssh -X this-machine) and run "make run" there.
MESSAGE
exit 1
