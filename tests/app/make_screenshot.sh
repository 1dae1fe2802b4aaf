#!/usr/bin/env bash
# Takes docs/screenshot.png on the screenshots' private network (tests/screenshot_network.sh):
# the window runs in a namespace of its own on a virtual X display. Needs root, Xvfb and a built
# window_screenshot:
#
#   tests/app/make_screenshot.sh build/default/tests/app/window_screenshot
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=$(realpath "$1")
source tests/screenshot_network.sh
trap screenshot_network_down EXIT
screenshot_network_up

LC_ALL=fr_FR.UTF-8 ip netns exec "$prefix-win" xvfb-run -a -s "-screen 0 1280x800x24" \
    "$tool" "$PWD/docs/screenshot.png" "$net.255" "${#agents[@]}"
