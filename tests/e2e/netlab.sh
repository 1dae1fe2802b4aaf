#!/usr/bin/env bash
# A private test network of real SNMP agents, built in network namespaces so that nothing
# is ever sent on the host's own links.
#
#   netlab.sh up <prefix> [agents N] [swarm N]
#                             build it; prints the lab folder, which holds lab.tsv
#   netlab.sh down <prefix>   remove everything that up made (idempotent)
#   netlab.sh get <prefix> <netns> <address> [community]
#                             one snmpget of sysDescr from inside <netns>
#
# Topology (every namespace is named <prefix>-<name>):
#
#   mgr 198.18.0.2 ──┐
#   a1..a6 .11-.16 ──┤ br0 in "sw"
#   nz 198.18.0.99 ──┤
#   rt 198.18.0.1 ───┘   rt 198.18.1.1 ── r1 198.18.1.11
#
# mgr runs the program under test; a1..a5 and r1 run an agent with the community "merlak",
# a6 one with another community; nz runs no agent and sends the faults; rt forwards between
# the two subnets. Every interface has a fixed MAC address.
#
# For benchmarks: "agents N" adds N plain agents b1..bN (198.18.0.101 on, N <= 100); "swarm N"
# adds a host sm (198.18.0.250) that also owns N addresses of 198.18.4.0/22 from 198.18.4.1 on
# (N <= 1000), on the manager's link, where one program may answer for all of them.
#
# Exit codes: 0 done, 1 failure (whatever was built is removed again), 2 usage,
# 77 namespaces or agents are not available here: callers report their tests as skipped.
#
# When NETLAB_OWNER_PID is set, up leaves a watchdog that runs down once that process has
# ended, so a test that dies without cleaning up leaves nothing behind.
set -Eeuo pipefail

readonly SNMPD=/usr/sbin/snmpd
readonly LAN=198.18.0
readonly WAN=198.18.1

# role name address mac community reach description (printf escapes)
# reach: lan answers a broadcast on the bridge, routed answers unicast through rt only,
# none never answers the community "merlak".
readonly HOSTS=(
    "manager mgr $LAN.2 02:00:00:00:00:f0 - - -"
    "router rt $LAN.1 02:00:00:00:00:fe - - -"
    "agent a1 $LAN.11 02:00:00:00:00:01 merlak lan Ferlune lab agent 1\\r\\nLinux 6.1 x86_64"
    "agent a2 $LAN.12 02:00:00:00:00:02 merlak lan Switch \"Nord\"; baie 2"
    "agent a3 $LAN.13 02:00:00:00:00:03 merlak lan Imprimante du caf\\xe9"
    "agent a4 $LAN.14 02:00:00:00:00:04 merlak lan Onduleur\\x1fsalle B"
    "agent a5 $LAN.15 02:00:00:00:00:05 merlak lan Cisco IOS Software, C2960 Software"
    "agent a6 $LAN.16 02:00:00:00:00:06 autre none Agent with another community"
    "noise nz $LAN.99 02:00:00:00:00:99 - - -"
    "agent r1 $WAN.11 02:00:00:00:01:11 merlak routed Routed agent behind rt"
)
readonly ROUTER_WAN_ADDRESS=$WAN.1
readonly ROUTER_WAN_MAC=02:00:00:00:01:fe
readonly MAX_EXTRA_AGENTS=100
readonly MAX_SWARM=1000
readonly SWARM_NET=198.18.4.0/22

usage() {
    echo "usage: $0 up <prefix> [agents N] [swarm N] | down <prefix>" \
        "| get <prefix> <netns> <address> [community]" >&2
    exit 2
}

say() { echo "netlab: $*" >&2; }

lab_dir() { echo "${TMPDIR:-/tmp}/ferlune-lab-$1"; }

skip() {
    say "cannot build the test network: $*"
    exit 77
}

check_platform() {
    ((EUID == 0)) || skip "network namespaces need root (running as uid $EUID)"
    command -v ip >/dev/null || skip "the ip command (iproute2) is missing"
    [[ -x $SNMPD ]] || skip "$SNMPD is missing (Debian package snmpd)"
    command -v od >/dev/null || skip "od (coreutils) is missing"
    local probe="$1-probe"
    ip netns add "$probe" 2>/dev/null || skip "ip netns add fails here (no namespace support?)"
    ip netns del "$probe"
}

# The description as hexadecimal octets, one source for the agent and for lab.tsv.
description_hex() {
    # shellcheck disable=SC2059 # the description holds printf escapes on purpose
    printf -- "$1" | od -An -tx1 -v | tr -d ' \n'
}

make_namespace() {
    local ns=$1
    ip netns add "$ns"
    # No IPv6 on the lab links: no address autoconfiguration or solicitations to wait for
    # or to find in captures. Loopback keeps ::1.
    ip netns exec "$ns" sysctl -qw net.ipv6.conf.default.disable_ipv6=1
    ip -n "$ns" link set lo up
}

# A veth from the bridge to eth<n> of a namespace, created inside the namespaces only.
plug() {
    local prefix=$1 port=$2 ns=$3 ifname=$4 mac=$5 address=$6
    ip -n "$prefix-sw" link add "$port" type veth peer name "$ifname" netns "$ns"
    ip -n "$prefix-sw" link set "$port" master br0 up
    ip -n "$ns" link set "$ifname" address "$mac"
    ip -n "$ns" addr add "$address/24" dev "$ifname"
    ip -n "$ns" link set "$ifname" up
}

start_agent() {
    local prefix=$1 name=$2 community=$3 hex=$4 dir
    dir="$(lab_dir "$prefix")/$name"
    mkdir -p "$dir/state"
    cat >"$dir/snmpd.conf" <<EOF
[snmp] persistentDir $dir/state
agentAddress udp:161
rocommunity $community
override 1.3.6.1.2.1.1.1.0 octet_str 0x$hex
EOF
    SNMP_PERSISTENT_DIR="$dir/state" MIBS='' ip netns exec "$prefix-$name" \
        setsid "$SNMPD" -f -Lf "$dir/snmpd.log" -C -c "$dir/snmpd.conf" -p "$dir/snmpd.pid" \
        </dev/null >/dev/null 2>&1 &
}

# An agent is ready once its socket on port 161 exists in its namespace.
wait_for_agents() {
    local prefix=$1 name tries
    shift
    for name in "$@"; do
        for ((tries = 0; ; tries++)); do
            if [[ -s "$(lab_dir "$prefix")/$name/snmpd.pid" ]] &&
                ip netns exec "$prefix-$name" ss -Hlun 'sport = :161' | grep -q .; then
                break
            fi
            ((tries < 100)) || {
                say "agent $name did not start; its log:"
                cat "$(lab_dir "$prefix")/$name/snmpd.log" >&2 || true
                return 1
            }
            sleep 0.05
        done
    done
}

# The 24-bit address of swarm member i (1-based) in 198.18.4.0/22, skipping .0 and .255.
swarm_address() {
    local i=$1 block n
    block=$(((i - 1) / 254))
    n=$((i + 2 * block))
    echo "198.18.$((4 + n / 256)).$((n % 256))"
}

add_host() {
    local prefix=$1 dir=$2 role=$3 name=$4 address=$5 mac=$6 community=$7 reach=$8 description=$9
    local hex=-
    make_namespace "$prefix-$name"
    if [[ $name == r1 ]]; then
        ip -n "$prefix-rt" link add eth1 type veth peer name eth0 netns "$prefix-r1"
        ip -n "$prefix-rt" link set eth1 address "$ROUTER_WAN_MAC"
        ip -n "$prefix-rt" addr add "$ROUTER_WAN_ADDRESS/24" dev eth1
        ip -n "$prefix-rt" link set eth1 up
        ip -n "$prefix-r1" link set eth0 address "$mac"
        ip -n "$prefix-r1" addr add "$address/24" dev eth0
        ip -n "$prefix-r1" link set eth0 up
        ip -n "$prefix-r1" route add default via "$ROUTER_WAN_ADDRESS"
    else
        plug "$prefix" "$name" "$prefix-$name" eth0 "$mac" "$address"
    fi
    if [[ $role == agent ]]; then
        hex=$(description_hex "$description")
        start_agent "$prefix" "$name" "$community" "$hex"
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$role" "$name" "$prefix-$name" "$address" \
        "$mac" "$community" "$reach" "$hex" >>"$dir/lab.tsv"
}

add_swarm() {
    local prefix=$1 dir=$2 count=$3 i
    add_host "$prefix" "$dir" swarm sm "$LAN.250" 02:00:00:00:03:00 - lan -
    for ((i = 1; i <= count; i++)); do
        echo "address add $(swarm_address "$i")/22 dev eth0"
    done | ip -n "$prefix-sm" -batch -
    # The swarm's addresses are on the manager's link: the manager resolves them with ARP.
    ip -n "$prefix-mgr" route add "$SWARM_NET" dev eth0
}

up() {
    local prefix=$1 extra=0 swarm=0 dir h role name address mac community reach description i
    local agents=()
    shift
    while (($# >= 2)); do
        case $1 in
            agents) extra=$2 ;;
            swarm) swarm=$2 ;;
            *) usage ;;
        esac
        shift 2
    done
    if (($# != 0)) || ! [[ $extra =~ ^[0-9]+$ && $swarm =~ ^[0-9]+$ ]] ||
        ((extra > MAX_EXTRA_AGENTS || swarm > MAX_SWARM)); then
        usage
    fi
    check_platform "$prefix"
    down "$prefix" 2>/dev/null
    dir=$(lab_dir "$prefix")
    trap 'say "up failed, removing what was built"; down "$prefix"; exit 1' ERR
    mkdir -p "$dir"

    make_namespace "$prefix-sw"
    ip -n "$prefix-sw" link add br0 type bridge
    ip -n "$prefix-sw" link set br0 up

    printf '# role\tname\tnetns\taddress\tmac\tcommunity\treach\tdescription_hex\n' >"$dir/lab.tsv"
    for h in "${HOSTS[@]}"; do
        read -r role name address mac community reach description <<<"$h"
        add_host "$prefix" "$dir" "$role" "$name" "$address" "$mac" "$community" "$reach" \
            "$description"
        if [[ $role == agent ]]; then
            agents+=("$name")
        fi
    done
    for ((i = 1; i <= extra; i++)); do
        add_host "$prefix" "$dir" agent "b$i" "$LAN.$((100 + i))" \
            "$(printf '02:00:00:00:02:%02x' "$i")" merlak lan "Bench agent $i"
        agents+=("b$i")
    done
    ip netns exec "$prefix-rt" sysctl -qw net.ipv4.ip_forward=1
    # The manager reaches the second subnet through rt. Its default route, also through rt,
    # carries the limited broadcast 255.255.255.255; rt has no route further out.
    ip -n "$prefix-mgr" route add "$WAN.0/24" via "$LAN.1"
    ip -n "$prefix-mgr" route add default via "$LAN.1"
    ((swarm == 0)) || add_swarm "$prefix" "$dir" "$swarm"

    wait_for_agents "$prefix" "${agents[@]}"
    if [[ -n ${NETLAB_OWNER_PID:-} ]]; then
        # shellcheck disable=SC2016 # expanded by the watchdog's own shell
        setsid bash -c 'tail --pid="$1" -f /dev/null; exec "$2" down "$3"' watchdog \
            "$NETLAB_OWNER_PID" "$(realpath "$0")" "$prefix" </dev/null >/dev/null 2>&1 &
        echo $! >"$dir/watchdog.pid"
    fi
    trap - ERR
    echo "$dir"
}

# A process that has exited but is not yet reaped by whoever adopted it counts as ended.
running() {
    local state
    state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n $state && $state != Z ]]
}

# Ends a process that this lab started, after checking that the pid still belongs to it.
stop_pid_file() {
    local file=$1 command=$2 pid tries
    [[ -s $file ]] || return 0
    pid=$(<"$file")
    [[ $pid =~ ^[0-9]+$ ]] || return 0
    ((pid != $$)) || return 0
    if [[ -r /proc/$pid/cmdline ]] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "$command"; then
        kill "$pid" 2>/dev/null || true
        for ((tries = 0; tries < 40; tries++)); do
            running "$pid" || break
            sleep 0.05
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$file"
}

# The watchdog leads its own process group (its shell and its tail). When it is the one
# running down, it has become this very process and is left alone.
stop_watchdog() {
    local file=$1 pid
    [[ -s $file ]] || return 0
    pid=$(<"$file")
    rm -f "$file"
    [[ $pid =~ ^[0-9]+$ ]] && ((pid != $$)) || return 0
    if [[ -r /proc/$pid/cmdline ]] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q -- "tail --pid"; then
        kill -- "-$pid" 2>/dev/null || true
    fi
}

down() {
    local prefix=$1 dir ns file
    dir=$(lab_dir "$prefix")
    if [[ -d $dir ]]; then
        for file in "$dir"/*/snmpd.pid; do
            [[ -e $file ]] && stop_pid_file "$file" "$SNMPD"
        done
        stop_watchdog "$dir/watchdog.pid"
    fi
    # Every namespace of the lab is named "<prefix>-<host>", and the prefix is the caller's own.
    for ns in /run/netns/"$prefix"-*; do
        if [[ -e $ns ]]; then
            ip netns del "${ns##*/}" 2>/dev/null || true
        fi
    done
    if [[ -d $dir ]]; then
        rm -rf -- "$dir"
    fi
}

get() {
    local prefix=$1 ns=$2 address=$3 community=${4:-merlak} state
    state=$(mktemp -d)
    SNMP_PERSISTENT_DIR=$state SNMPCONFPATH=$state MIBS='' \
        ip netns exec "$ns" snmpget -v1 -c "$community" -t 1 -r 0 -Ox "$address" 1.3.6.1.2.1.1.1.0 ||
        true
    rm -rf -- "$state"
}

(($# >= 2)) || usage
[[ $2 =~ ^[a-z][a-z0-9]{0,11}$ ]] || {
    say "prefix must be 1 to 12 lower-case letters or digits, starting with a letter"
    exit 2
}
case $1 in
    up) up "${@:2}" ;;
    down) down "$2" ;;
    get) (($# >= 4)) || usage; get "${@:2}" ;;
    *) usage ;;
esac
