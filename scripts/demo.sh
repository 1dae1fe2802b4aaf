#!/usr/bin/env bash
# The window at work on a machine without a display. Builds the private test network of real
# agents (tests/e2e/netlab.sh), starts a virtual X display inside its manager's namespace and runs
# the demo driver there on that display: it presses the detect button, whose broadcast to
# 255.255.255.255 stays inside the namespaces, photographs the window and exports the list
# through the window's own menu and save dialog. Nothing is sent on the host's links.
# Everything started here is removed again, also on failure or Ctrl+C. Needs root and Xvfb.
#
#   scripts/demo.sh <run_demo executable>
#
# Leaves build/run/ferlune-screenshot.png and build/run/ferlune.csv.
set -euo pipefail
cd "$(dirname "$0")/.."

DRIVER=$(realpath "$1")
readonly DRIVER
readonly NETLAB=$PWD/tests/e2e/netlab.sh
readonly OUT=$PWD/build/run
readonly SCREENSHOT=$OUT/ferlune-screenshot.png
readonly CSV=$OUT/ferlune.csv
# Unique among concurrent runs, and within netlab.sh's 12 characters.
readonly PREFIX=flrun$$
readonly BROADCAST=255.255.255.255
readonly SCREEN=1280x800x24
# Every wait of the driver is bounded; this bounds the driver as a whole.
readonly DRIVER_SECONDS=25
readonly DISPLAY_TRIES=100 # of 0.05 s

say() { echo "demo: $*" >&2; }

# How often the kernel's neighbour table, shared by every namespace, has been full: summed over
# the processors, from the last column of its statistics.
neighbour_table_fulls() {
    local total=0 line
    while read -r line; do
        [[ ${line##* } =~ ^[0-9a-f]+$ ]] && total=$((total + 16#${line##* }))
    done </proc/net/stat/arp_cache
    echo "$total"
}

xvfb_pid=
scratch=
lab_up=

# Xvfb is this shell's own child: its process id stays reserved for it until it is waited for,
# so ending it by that id can hit nothing else.
# shellcheck disable=SC2317 # run from the traps
stop_xvfb() {
    local tries state
    [[ -n $xvfb_pid ]] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    for ((tries = 0; tries < 40; tries++)); do
        state=$(awk '{ print $3 }' 2>/dev/null <"/proc/$xvfb_pid/stat") || break
        [[ $state != Z ]] || break
        sleep 0.05
    done
    kill -9 "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

# shellcheck disable=SC2317 # run from the traps
cleanup() {
    local status=$?
    # A second Ctrl+C must not cut the removal short; what runs from here inherits the same.
    trap '' INT TERM
    trap - EXIT
    stop_xvfb
    if [[ -n $lab_up ]]; then
        "$NETLAB" down "$PREFIX" || true
    fi
    if [[ -n $scratch ]]; then
        rm -rf -- "$scratch"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'say "interrupted"; exit 130' INT
trap 'exit 143' TERM

command -v Xvfb >/dev/null || {
    say "Xvfb is missing (Debian package xvfb; make deps installs it)"
    exit 1
}

# Should this script be killed outright, the lab's watchdog still removes the network.
lab_up=yes
status=0
lab=$(NETLAB_OWNER_PID=$$ "$NETLAB" up "$PREFIX") || status=$?
if ((status != 0)); then
    lab_up=
    if ((status == 77)); then
        say "this machine cannot host the private test network (see netlab's message above);" \
            "run \"make run\" on a display to see the window instead"
    fi
    exit 1
fi
expected=$(awk -F'\t' '$1 == "agent" && $7 == "lan"' "$lab/lab.tsv" | wc -l)
say "test network $PREFIX up: $expected agents answer a broadcast on the manager's link"

# The program's settings, the save dialog's history and Qt's runtime folder stay in here, so
# that the demo leaves nothing in root's home.
scratch=$(mktemp -d)
mkdir -m 700 "$scratch/runtime"
: >"$scratch/display"

# The display lives in the manager's namespace only: it listens on neither TCP nor a socket file,
# just on an abstract socket, which belongs to the namespace. So it can take no display number or
# socket file away from an X server of the host. "ip netns exec" execs, so $! is Xvfb itself. Xvfb
# writes its display number once it accepts clients, and ends by itself when its last client
# leaves.
ip netns exec "$PREFIX-mgr" Xvfb -displayfd 3 -screen 0 "$SCREEN" -nolisten tcp -nolisten unix \
    -terminate \
    3>"$scratch/display" </dev/null >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for ((tries = 0; tries < DISPLAY_TRIES; tries++)); do
    display=$(grep -m1 -x '[0-9]\+' "$scratch/display" || true)
    [[ -z $display ]] || break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if [[ -z $display ]]; then
    say "the virtual display did not start; its log:"
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
say "virtual display :$display ($SCREEN) up, Xvfb pid $xvfb_pid"

mkdir -p "$OUT"
rm -f -- "$SCREENSHOT" "$CSV"
# --foreground keeps Ctrl+C reaching the driver. The generic theme gives Qt's own save dialog,
# whatever desktop the terminal belongs to.
status=0
fulls_before=$(neighbour_table_fulls)
timeout --foreground -k 2 "$DRIVER_SECONDS" \
    ip netns exec "$PREFIX-mgr" \
    env -u WAYLAND_DISPLAY DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=generic \
    XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" \
    XDG_CACHE_HOME="$scratch/cache" \
    "$DRIVER" "$SCREENSHOT" "$CSV" "$BROADCAST" "$expected" || status=$?
if ((status == 124)); then
    say "the driver did not finish within $DRIVER_SECONDS s"
elif ((status != 0)); then
    say "the demo failed (driver status $status)"
fi
if ((status != 0 && $(neighbour_table_fulls) > fulls_before)); then
    say "the kernel's neighbour table, which every namespace shares, was full meanwhile, so" \
        "agents could not resolve the manager's address to reply: another program holds most" \
        "of its $(sysctl -n net.ipv4.neigh.default.gc_thresh3) entries; try again once it is done"
fi
[[ -s $SCREENSHOT ]] && echo "Screenshot: $SCREENSHOT"
[[ -s $CSV ]] && echo "Export:     $CSV"
exit "$status"
