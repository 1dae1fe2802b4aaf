#!/usr/bin/env bash
# Takes docs/screenshot-windows.png: the Windows build's ferlune.exe in French under Wine, on a
# virtual X display inside Wine's virtual desktop, after detecting the agents of the screenshots'
# private network (tests/screenshot_network.sh) by their subnet's broadcast. Wine's SendARP is a
# stub, so the MAC column stays empty. Needs root, a built Windows preset, Xvfb, xdotool, xwd
# (x11-apps) and convert (imagemagick):
#
#   tests/winapp/make_screenshot.sh build/windows
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "$1")
for tool in Xvfb xdotool xwd convert wine; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
source tests/screenshot_network.sh

display=:$((200 + $$ % 300))
prefix_folder=$(mktemp -d)
server=
stop() {
    # Wine's server ends every program it serves on SIGINT, then itself.
    [[ -n $server ]] && kill -INT "$server" 2>/dev/null && wait "$server" || true
    screenshot_network_down
    rm -rf "$prefix_folder"
}
trap stop EXIT
screenshot_network_up

in_window_host=(ip netns exec "$prefix-win" env WINEPREFIX="$prefix_folder" WINEDEBUG=-all
    DISPLAY="$display" LOCPATH="$build/locales" LC_ALL=fr_FR.UTF-8)
probe() { "${in_window_host[@]}" wine "$build/tests/winapp/window_probe.exe" "$@"; }
place() {  # a control's name in the probe's places: its left, top, width and height
    probe places | awk -v name="$1" '$1 == name {print $2, $3, $4, $5}'
}
click() {  # a control's name
    read -r left top width height < <(place "$1")
    "${in_window_host[@]}" xdotool mousemove $((left + width / 2)) $((top + height / 2)) click 1
}
wait_for() {  # a command that succeeds once the window is ready
    for _ in $(seq 300); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    echo "gave up waiting for: $*" >&2
    exit 1
}
rows_listed() { [[ $(probe rows | wc -l) -eq ${#agents[@]} ]]; }

"${in_window_host[@]}" Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
wait_for "${in_window_host[@]}" xdotool getmouselocation
# A prefix whose programs run in a virtual desktop, set before the server that serves the window
# starts: the desktop takes its kind and size when its first program starts it.
"${in_window_host[@]}" wineboot --init >/dev/null 2>&1
"${in_window_host[@]}" wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
"${in_window_host[@]}" wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d 1000x400 /f >/dev/null
"${in_window_host[@]}" wineserver --wait
"${in_window_host[@]}" wineserver --foreground --persistent=60 &
server=$!

"${in_window_host[@]}" wine "$build/winapp/ferlune.exe" >/dev/null 2>&1 &
wait_for probe texts
click broadcast
"${in_window_host[@]}" xdotool key ctrl+a type "$net.255"
click detect
wait_for rows_listed
sleep 1

# The window with its frame, cut out of the display.
read -r left top width height < <(place window)
"${in_window_host[@]}" xwd -root -silent |
    convert xwd:- -crop "${width}x$height+$left+$top" +repage "$PWD/docs/screenshot-windows.png"
echo docs/screenshot-windows.png
