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
# Topology (every namespace is named <prefix>-<name>; one bridge per subnet, all three in "sw"):
#
#   mgr  198.18.0.2 ───┐
#   a1..a8 .11-.18 ────┤ br0
#   nz   198.18.0.99 ──┤
#   rt   198.18.0.1 ───┘   rt2 198.18.1.1 (rt's eth1) ──┐
#                          r1  198.18.1.11 ─────────────┤ br1
#                          r2  198.18.1.12 ─────────────┘
#   mgr2 198.18.2.2 (mgr's eth1) ──┐
#   l1   198.18.2.11 ──────────────┤ br2
#   l2   198.18.2.12 ──────────────┘
#
# mgr runs the program under test. Agents answering the community "merlak": a1..a5 and a7 on the
# manager's LAN, r1 and r2 behind the router, l1 and l2 on the manager's second link. a6 answers
# another community only; a8 has neither community nor user and answers SNMPv3 engine discovery
# only. nz runs no agent and sends the faults; rt forwards between the LAN and the routed subnet,
# and nothing is routed to or from the second link. A limited broadcast from mgr leaves by its
# default route, so it reaches the LAN only.
#
# Every interface has a fixed MAC address: 02:00:00:00:<group>:<host>, the group being 00 for the
# LAN, 01 for the routed subnet, 02 for the bench agents, 03 for the swarm and 04 for the second
# link; except a7 (MA-L 00-00-0C), l1 (MA-M 64-62-66-5) and l2 (MA-S 70-B3-D5-F2-F), registered
# prefixes whose owner the IEEE files name. Agents with an engine ID in the table use that one;
# the others make up their own at start.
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
readonly LAN2=198.18.2

# role name address mac community reach engine description (printf escapes)
# reach: lan answers a broadcast on the manager's LAN, routed answers unicast through rt only,
# lan2 answers a broadcast on the manager's second link, v3only answers SNMPv3 engine discovery
# only, none never answers the community "merlak". engine: the agent's engine ID in hexadecimal
# (RFC 3411: enterprise 8072, then the format: 1 IPv4, 2 IPv6, 3 MAC, 4 text, 5 octets), or -.
readonly HOSTS=(
    "manager mgr $LAN.2 02:00:00:00:00:f0 - - - -"
    "router rt $LAN.1 02:00:00:00:00:fe - - - -"
    "agent a1 $LAN.11 02:00:00:00:00:01 merlak lan - Ferlune lab agent 1\\r\\nLinux 6.1 x86_64"
    "agent a2 $LAN.12 02:00:00:00:00:02 merlak lan - Switch \"Nord\"; baie 2"
    "agent a3 $LAN.13 02:00:00:00:00:03 merlak lan - Imprimante du caf\\xe9"
    "agent a4 $LAN.14 02:00:00:00:00:04 merlak lan - Onduleur\\x1fsalle B"
    "agent a5 $LAN.15 02:00:00:00:00:05 merlak lan - Cisco IOS Software, C2960 Software"
    "agent a6 $LAN.16 02:00:00:00:00:06 autre none - Agent with another community"
    "agent a7 $LAN.17 00:00:0c:00:00:07 merlak lan 80001f88046665726c756e652d6137 Commutateur du 3e etage"
    "agent a8 $LAN.18 02:00:00:00:00:08 - v3only 80001f8803020000000008 Agent for SNMPv3 only"
    "noise nz $LAN.99 02:00:00:00:00:99 - - - -"
    "agent r1 $WAN.11 02:00:00:00:01:11 merlak routed - Routed agent behind rt"
    "agent r2 $WAN.12 02:00:00:00:01:12 merlak routed 80001f8801c612010c Second routed agent"
    "agent l1 $LAN2.11 64:62:66:50:00:11 merlak lan2 80001f880220010db8000000000000000000000011 Agent 1 on the second link"
    "agent l2 $LAN2.12 70:b3:d5:f2:f0:12 merlak lan2 80001f8805000102030405060708 Agent 2 on the second link"
)
readonly ROUTER_WAN_ADDRESS=$WAN.1
# role name host address mac: the second interface, eth1, of a host above.
readonly SECOND_INTERFACES=(
    "router rt2 rt $ROUTER_WAN_ADDRESS 02:00:00:00:01:fe"
    "manager mgr2 mgr $LAN2.2 02:00:00:00:04:f0"
)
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
    # Names resolve to nothing in the lab: "ip netns exec" hands this resolver to what it runs,
    # and no server listens on the namespace's own loopback, so no query leaves by a lab link.
    mkdir -p "/etc/netns/$ns"
    echo "nameserver 127.0.0.1" >"/etc/netns/$ns/resolv.conf"
    # No IPv6 on the lab links: no address autoconfiguration or solicitations to wait for
    # or to find in captures. Loopback keeps ::1.
    ip netns exec "$ns" sysctl -qw net.ipv6.conf.default.disable_ipv6=1
    ip -n "$ns" link set lo up
}

# The bridge of the subnet that an address belongs to.
bridge_of() {
    case ${1%.*} in
        "$LAN") echo br0 ;;
        "$WAN") echo br1 ;;
        "$LAN2") echo br2 ;;
        *) return 1 ;;
    esac
}

# A veth from the bridge of its subnet to <ifname> of a namespace, created inside the namespaces
# only.
plug() {
    local prefix=$1 port=$2 ns=$3 ifname=$4 mac=$5 address=$6 bridge
    bridge=$(bridge_of "$address")
    ip -n "$prefix-sw" link add "$port" type veth peer name "$ifname" netns "$ns"
    ip -n "$prefix-sw" link set "$port" master "$bridge" up
    ip -n "$ns" link set "$ifname" address "$mac"
    ip -n "$ns" addr add "$address/24" dev "$ifname"
    ip -n "$ns" link set "$ifname" up
}

# Without a community the agent answers no SNMPv1 or SNMPv2c request at all; having no user
# either, it still answers the engine discovery of SNMPv3 with a Report.
start_agent() {
    local prefix=$1 name=$2 community=$3 engine=$4 hex=$5 dir
    dir="$(lab_dir "$prefix")/$name"
    mkdir -p "$dir/state"
    {
        echo "[snmp] persistentDir $dir/state"
        echo "agentAddress udp:161"
        [[ $community == - ]] || echo "rocommunity $community"
        [[ $engine == - ]] || echo "exactEngineID 0x$engine"
        # System values of its own, one in Windows-1252, so that they tell agents apart.
        echo "sysName $name"
        echo "sysContact admin-$name@lab.invalid"
        printf 'sysLocation Salle du caf\xe9, baie %s\n' "$name"
        echo "override 1.3.6.1.2.1.1.1.0 octet_str 0x$hex"
    } >"$dir/snmpd.conf"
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

# One line of lab.tsv.
record() {
    local dir=$1
    shift
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$dir/lab.tsv"
}

add_host() {
    local prefix=$1 dir=$2 role=$3 name=$4 address=$5 mac=$6 community=$7 reach=$8 engine=$9
    local description=${10} hex=-
    make_namespace "$prefix-$name"
    plug "$prefix" "$name" "$prefix-$name" eth0 "$mac" "$address"
    if [[ $reach == routed ]]; then
        ip -n "$prefix-$name" route add default via "$ROUTER_WAN_ADDRESS"
    fi
    if [[ $role == agent ]]; then
        hex=$(description_hex "$description")
        start_agent "$prefix" "$name" "$community" "$engine" "$hex"
    fi
    record "$dir" "$role" "$name" "$prefix-$name" "$address" "$mac" "$community" "$reach" "$hex" \
        "$engine"
}

# eth1 of a host already built, with a line of its own in lab.tsv.
add_second_interface() {
    local prefix=$1 dir=$2 role=$3 name=$4 host=$5 address=$6 mac=$7
    plug "$prefix" "$name" "$prefix-$host" eth1 "$mac" "$address"
    record "$dir" "$role" "$name" "$prefix-$host" "$address" "$mac" - - - -
}

add_swarm() {
    local prefix=$1 dir=$2 count=$3 i
    add_host "$prefix" "$dir" swarm sm "$LAN.250" 02:00:00:00:03:00 - lan - -
    for ((i = 1; i <= count; i++)); do
        echo "address add $(swarm_address "$i")/22 dev eth0"
    done | ip -n "$prefix-sm" -batch -
    # The swarm's addresses are on the manager's link: the manager resolves them with ARP.
    ip -n "$prefix-mgr" route add "$SWARM_NET" dev eth0
}

up() {
    local prefix=$1 extra=0 swarm=0 dir h role name host address mac community reach engine
    local description i bridge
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
    for bridge in br0 br1 br2; do
        ip -n "$prefix-sw" link add "$bridge" type bridge
        ip -n "$prefix-sw" link set "$bridge" up
    done

    printf '# role\tname\tnetns\taddress\tmac\tcommunity\treach\tdescription_hex\tengine_id\n' \
        >"$dir/lab.tsv"
    for h in "${HOSTS[@]}"; do
        read -r role name address mac community reach engine description <<<"$h"
        add_host "$prefix" "$dir" "$role" "$name" "$address" "$mac" "$community" "$reach" \
            "$engine" "$description"
        if [[ $role == agent ]]; then
            agents+=("$name")
        fi
    done
    for h in "${SECOND_INTERFACES[@]}"; do
        read -r role name host address mac <<<"$h"
        add_second_interface "$prefix" "$dir" "$role" "$name" "$host" "$address" "$mac"
    done
    for ((i = 1; i <= extra; i++)); do
        add_host "$prefix" "$dir" agent "b$i" "$LAN.$((100 + i))" \
            "$(printf '02:00:00:00:02:%02x' "$i")" merlak lan - "Bench agent $i"
        agents+=("b$i")
    done
    ip netns exec "$prefix-rt" sysctl -qw net.ipv4.ip_forward=1
    # The manager reaches the routed subnet through rt. Its default route, also through rt,
    # carries the limited broadcast 255.255.255.255; rt has no route further out, nor to the
    # manager's second link.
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
    for ns in /etc/netns/"$prefix"-*; do
        if [[ -e $ns ]]; then
            rm -rf -- "$ns"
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
