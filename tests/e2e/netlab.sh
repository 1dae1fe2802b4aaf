#!/usr/bin/env bash
# A private test network of real SNMP agents, built in network namespaces so that nothing
# is ever sent on the host's own links.
#
#   netlab.sh up <prefix> [agents N] [swarm N]
#                             build it; prints the lab folder, which holds lab.tsv
#   netlab.sh up <prefix> crawl <table_agent>
#                             build the crawl's network instead (below)
#   netlab.sh up <prefix> dual [agents N]
#                             build the dual-stack network instead (below)
#   netlab.sh down <prefix>   remove everything that up made (idempotent)
#   netlab.sh restart <prefix> <agent> [description]
#                             restart an agent, with another sysDescr when one is given
#                             (printf escapes); it counts one boot more
#   netlab.sh get <prefix> <netns> <address> [community]
#                             one snmpget of sysDescr from inside <netns>; <address> as
#                             snmpget takes it, such as 'udp6:[fd00:198:18::11]' for IPv6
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
# The crawl's network: two routers with agents, three subnets, LLDP (lldpd, exported into each
# agent through AgentX) on the routers and on c1 and c4; c2 and c3 never talked to anyone, so
# that only a sweep of their routers' connected networks finds them. hl, hh and ho are
# table_agent programs (loop, huge, outside) on the manager's LAN.
#
#   mgr 198.18.0.2 ─────┐
#   c1  198.18.0.11 ────┤
#   hl, hh, ho .21-.23 ─┤ br0
#   ra  198.18.0.1 ─────┘   ra2 198.18.1.1 (ra's eth1) ──┐
#                           rb  198.18.1.2 ──────────────┤ br1
#                           c2  198.18.1.11 ─────────────┘   rb2 198.18.3.1 (rb's eth1) ──┐
#                                                            c3  198.18.3.11 ─────────────┤ br3
#                                                            c4  198.18.3.12 ─────────────┘
#
# The dual-stack network: IPv4 and IPv6 side by side, each IPv6 prefix fd00:198:18:<n>::/64
# mirroring 198.18.<n>.0/24 and each host part written alike in both (198.18.0.11 and
# fd00:198:18::11). v4 has no IPv6, v6 and r2 have no IPv4 at all, every other host has both; each
# agent listens in the families it has. rt routes both families and is an agent too; rt and r1
# speak LLDP, exported into their agents, each advertising its IPv6 address (rt its LAN one), and
# rt knows r1 and r2 as IPv6 neighbours. "agents N" adds N dual-stack agents b1..bN
# (198.18.0.101 and fd00:198:18::101 on, N <= 100).
#
#   mgr  .2   ::2 ───────┐
#   d1   .11  ::11 ──────┤
#   d2   .12  ::12 ──────┤
#   v4   .13  (no IPv6) ─┤ br0
#   v6   ::31 (no IPv4) ─┤
#   rt   .1   ::1 ───────┘   rt2 198.18.1.1 fd00:198:18:1::1 (rt's eth1) ──┐
#                            r1  .11  ::11 ────────────────────────────────┤ br1
#                            r2  ::12 (no IPv4) ───────────────────────────┘
#   mgr2 198.18.2.2 fd00:198:18:2::2 (mgr's eth1) ──┐
#   l1   .11  ::11 ─────────────────────────────────┘ br2
#
# Its MACs are 02:00:00:00:06:<n>, <n> being the host part on the LAN, 2x on the routed subnet,
# 4x on the second link and fx for the second interfaces; the bench agents' are the plain lab's.
# Every link-local address comes from its MAC (EUI-64: 02:00:00:00:06:11 is fe80::ff:fe00:611),
# and no address waits for duplicate detection: all are known in advance and usable at once.
#
# lab.tsv holds one line per host and second interface; its columns are role, name, netns,
# address (IPv4, or - without), mac, community, reach, description_hex, engine_id, address6 (the
# IPv6 address, or -) and link_local6 (or -). Only the dual-stack network has IPv6 on its links.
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
readonly BEHIND=198.18.3
readonly LLDPD=/usr/sbin/lldpd

# role name address mac kind gateway description; kind: snmpd, snmpd+lldp (LLDP exported into
# the agent) or a table_agent kind; gateway: the default route, or -.
readonly CRAWL_HOSTS=(
    "manager mgr $LAN.2 02:00:00:00:00:f0 - $LAN.1 -"
    "router ra $LAN.1 02:00:00:00:05:01 snmpd+lldp - Router A"
    "router rb $WAN.2 02:00:00:00:05:03 snmpd+lldp $WAN.1 Router B"
    "agent c1 $LAN.11 02:00:00:00:05:11 snmpd+lldp $LAN.1 Crawl agent 1"
    "agent c2 $WAN.11 02:00:00:00:05:21 snmpd $WAN.1 Crawl agent 2, quiet"
    "agent c3 $BEHIND.11 02:00:00:00:05:31 snmpd $BEHIND.1 Crawl agent 3, quiet"
    "agent c4 $BEHIND.12 02:00:00:00:05:32 snmpd+lldp $BEHIND.1 Crawl agent 4"
    "agent hl $LAN.21 02:00:00:00:05:41 loop - -"
    "agent hh $LAN.22 02:00:00:00:05:42 huge - -"
    "agent ho $LAN.23 02:00:00:00:05:43 outside - -"
)
# role name host address mac: the routers' second interfaces.
readonly CRAWL_SECOND_INTERFACES=(
    "router ra2 ra $WAN.1 02:00:00:00:05:02"
    "router rb2 rb $BEHIND.1 02:00:00:00:05:04"
)

readonly ULA=fd00:198:18
# role name subnet host mac families kind reach engine description: the host's addresses are
# 198.18.<subnet>.<host> when families holds 4 and fd00:198:18:<subnet>::<host> when it holds 6;
# kind as in CRAWL_HOSTS; its agent, if any, answers "merlak"; its default routes go through rt
# when it is routed.
readonly DUAL_HOSTS=(
    "manager mgr 0 2 02:00:00:00:06:02 46 - - - -"
    "router rt 0 1 02:00:00:00:06:01 46 snmpd+lldp lan - Dual-stack router"
    "agent d1 0 11 02:00:00:00:06:11 46 snmpd lan - Dual-stack agent 1"
    "agent d2 0 12 02:00:00:00:06:12 46 snmpd lan 80001f88046665726c756e652d6432 Dual-stack agent 2"
    "agent v4 0 13 02:00:00:00:06:13 4 snmpd lan - Agent for IPv4 only"
    "agent v6 0 31 02:00:00:00:06:31 6 snmpd lan - Agent for IPv6 only"
    "agent r1 1 11 02:00:00:00:06:21 46 snmpd+lldp routed - Routed dual-stack agent"
    "agent r2 1 12 02:00:00:00:06:22 6 snmpd routed - Routed agent for IPv6 only"
    "agent l1 2 11 02:00:00:00:06:41 46 snmpd lan2 - Dual-stack agent on the second link"
)
# role name host subnet host-part mac: the second interface, eth1, of a host above.
readonly DUAL_SECOND_INTERFACES=(
    "router rt2 rt 1 1 02:00:00:00:06:f1"
    "manager mgr2 mgr 2 2 02:00:00:00:06:f2"
)

usage() {
    echo "usage: $0 up <prefix> [agents N] [swarm N] | up <prefix> crawl <table_agent>" \
        "| up <prefix> dual [agents N] | down <prefix>" \
        "| get <prefix> <netns> <address> [community] | restart <prefix> <agent> [description]" >&2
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

# A namespace whose links, made later, carry the address families in `families` ("4", "6" or
# "46").
make_namespace() {
    local ns=$1 families=${2:-4}
    ip netns add "$ns"
    # Names resolve to nothing in the lab: "ip netns exec" hands this resolver to what it runs,
    # and no server listens on the namespace's own loopback, so no query leaves by a lab link.
    mkdir -p "/etc/netns/$ns"
    echo "nameserver 127.0.0.1" >"/etc/netns/$ns/resolv.conf"
    if [[ $families == *6* ]]; then
        ipv6_without_autoconfiguration "$ns"
    else
        # No IPv6 on the lab links: no address autoconfiguration or solicitations to wait for
        # or to find in captures. Loopback keeps ::1.
        ip netns exec "$ns" sysctl -qw net.ipv6.conf.default.disable_ipv6=1
    fi
    ip -n "$ns" link set lo up
}

# IPv6 on the links made from now on, whose addresses are all known in advance and usable at
# once: link-local ones from the MAC (EUI-64), no duplicate detection, no router advertisements
# heeded and no solicitations sent.
ipv6_without_autoconfiguration() {
    local ns=$1 conf settings=()
    for conf in all default; do
        settings+=("net.ipv6.conf.$conf.disable_ipv6=0" "net.ipv6.conf.$conf.accept_dad=0"
            "net.ipv6.conf.$conf.accept_ra=0" "net.ipv6.conf.$conf.router_solicitations=0"
            "net.ipv6.conf.$conf.addr_gen_mode=0")
    done
    ip netns exec "$ns" sysctl -qw "${settings[@]}"
}

# The bridge of the subnet that an address belongs to.
bridge_of() {
    case ${1%.*} in
        "$LAN") echo br0 ;;
        "$WAN") echo br1 ;;
        "$LAN2") echo br2 ;;
        "$BEHIND") echo br3 ;;
        *) return 1 ;;
    esac
}

# A veth from `bridge` to <ifname> of a namespace, created inside the namespaces only; that end
# is left down, with its MAC, for its addresses.
veth_to() {
    local prefix=$1 port=$2 ns=$3 ifname=$4 mac=$5 bridge=$6
    ip -n "$prefix-sw" link add "$port" type veth peer name "$ifname" netns "$ns"
    ip -n "$prefix-sw" link set "$port" master "$bridge" up
    ip -n "$ns" link set "$ifname" address "$mac"
}

# A veth from the bridge of its subnet to <ifname> of a namespace, with its IPv4 address.
plug() {
    local prefix=$1 port=$2 ns=$3 ifname=$4 mac=$5 address=$6 bridge
    bridge=$(bridge_of "$address")
    veth_to "$prefix" "$port" "$ns" "$ifname" "$mac" "$bridge"
    ip -n "$ns" addr add "$address/24" dev "$ifname"
    ip -n "$ns" link set "$ifname" up
}

# Without a community the agent answers no SNMPv1 or SNMPv2c request at all; having no user
# either, it still answers the engine discovery of SNMPv3 with a Report.
# With a sixth argument other than "", the agent is also the AgentX master on that socket. The
# seventh, "4" unless given, holds the address families that it listens in: "4", "6" or "46".
start_agent() {
    local prefix=$1 name=$2 community=$3 engine=$4 hex=$5 agentx=${6:-} families=${7:-4} dir
    local transports=()
    dir="$(lab_dir "$prefix")/$name"
    mkdir -p "$dir/state"
    [[ $families != *4* ]] || transports+=(udp:161)
    [[ $families != *6* ]] || transports+=(udp6:161)
    {
        echo "[snmp] persistentDir $dir/state"
        (IFS=, && echo "agentAddress ${transports[*]}")
        if [[ -n $agentx ]]; then
            echo "master agentx"
            echo "agentXSocket $agentx"
            echo "agentXPerms 0777 0777"
        fi
        if [[ $community != - ]]; then
            [[ $families != *4* ]] || echo "rocommunity $community"
            [[ $families != *6* ]] || echo "rocommunity6 $community"
        fi
        [[ $engine == - ]] || echo "exactEngineID 0x$engine"
        # System values of its own, one in Windows-1252, so that they tell agents apart.
        echo "sysName $name"
        echo "sysContact admin-$name@lab.invalid"
        printf 'sysLocation Salle du caf\xe9, baie %s\n' "$name"
        echo "override 1.3.6.1.2.1.1.1.0 octet_str 0x$hex"
    } >"$dir/snmpd.conf"
    launch_agent "$prefix" "$name"
}

# The agent of host `name` with the configuration that start_agent wrote.
launch_agent() {
    local prefix=$1 name=$2 dir
    dir="$(lab_dir "$prefix")/$name"
    SNMP_PERSISTENT_DIR="$dir/state" MIBS='' ip netns exec "$prefix-$name" \
        setsid "$SNMPD" -f -Lf "$dir/snmpd.log" -C -c "$dir/snmpd.conf" -p "$dir/snmpd.pid" \
        </dev/null >/dev/null 2>&1 &
}

# Stops the agent of host `name` and starts it again, with another description when one is
# given; its engine counts one boot more, as a device restarted does.
restart() {
    local prefix=$1 name=$2 description=${3:-} dir families=4
    dir="$(lab_dir "$prefix")/$name"
    [[ -f $dir/snmpd.conf ]] || usage
    stop_pid_file "$dir/snmpd.pid" "$SNMPD"
    if [[ -n $description ]]; then
        sed -i "s/^override 1.3.6.1.2.1.1.1.0 octet_str 0x.*/override 1.3.6.1.2.1.1.1.0 octet_str 0x$(description_hex "$description")/" \
            "$dir/snmpd.conf"
    fi
    launch_agent "$prefix" "$name"
    grep -q '^agentAddress.*udp6' "$dir/snmpd.conf" && families=46
    grep -q '^agentAddress udp6:161$' "$dir/snmpd.conf" && families=6
    wait_for_agents "$prefix" "$name:$families"
}

# Whether namespace `ns` has a UDP socket on port 161 in each of the address families given.
listens() {
    local ns=$1 families=$2 family
    for family in 4 6; do
        if [[ $families == *$family* &&
            -z $(ip netns exec "$ns" ss -Hlun "-$family" 'sport = :161') ]]; then
            return 1
        fi
    done
}

# An agent is ready once its sockets on port 161 exist in its namespace. Each agent is given by
# its name, "name:6" or "name:46" when it listens in IPv6 only or in both families.
wait_for_agents() {
    local prefix=$1 agent name families tries dir
    shift
    for agent in "$@"; do
        name=${agent%%:*}
        families=4
        [[ $agent != *:* ]] || families=${agent#*:}
        dir="$(lab_dir "$prefix")/$name"
        for ((tries = 0; ; tries++)); do
            if [[ -s $dir/snmpd.pid || -s $dir/table_agent.pid ]] &&
                listens "$prefix-$name" "$families"; then
                break
            fi
            ((tries < 100)) || {
                say "agent $name did not start; its log:"
                cat "$dir/snmpd.log" "$dir/table_agent.log" >&2 2>/dev/null || true
                return 1
            }
            sleep 0.05
        done
    done
}

# A table_agent program of the given kind, answering on port 161 of the namespace.
start_table_agent() {
    local prefix=$1 name=$2 program=$3 kind=$4 dir
    dir="$(lab_dir "$prefix")/$name"
    mkdir -p "$dir"
    ip netns exec "$prefix-$name" setsid "$program" "$kind" </dev/null >"$dir/table_agent.log" 2>&1 &
    echo $! >"$dir/table_agent.pid"
}

# lldpd in the namespace of host `name`, on every interface, exporting LLDP-MIB into the host's
# agent; its own control socket, so that no lldpcli or lldpd of another host talks to it. It
# advertises `address` as its management address, and the host's name as its system name, from a
# host name of its own (the machine's would be every host's).
start_lldpd() {
    local prefix=$1 name=$2 address=$3 dir
    dir="$(lab_dir "$prefix")/$name"
    # shellcheck disable=SC2016 # expanded by the shell that unshare runs
    ip netns exec "$prefix-$name" setsid unshare --uts sh -c 'hostname "$1" && shift && exec "$@"' \
        sh "$name" "$LLDPD" -d -u "$dir/lldpd.sock" -x -X "$dir/agentx.sock" -m "$address" \
        </dev/null >"$dir/lldpd.log" 2>&1 &
    echo $! >"$dir/lldpd.pid"
}

# Runs a command until it succeeds, at most `tries` times `pause` seconds apart; then says `what`
# and shows the log.
retry() {
    local tries=$1 pause=$2 log=$3 what=$4 i
    shift 4
    for ((i = 0; ; i++)); do
        "$@" && return 0
        ((i < tries)) || {
            say "$what; its log:"
            cat "$log" >&2 || true
            return 1
        }
        sleep "$pause"
    done
}

lldpd_answers() {
    lldpcli -u "$1" show chassis >/dev/null 2>&1
}

lldpd_heard() {
    local heard
    # 0, not a failure, while it has heard nobody or is not listening yet.
    heard=$(lldpcli -u "$1" show neighbors summary 2>/dev/null | grep -c 'SysName:' || true)
    ((heard >= $2))
}

# Waits until the lldpd of host `name` answers on its control socket.
wait_for_lldpd() {
    local dir
    dir="$(lab_dir "$1")/$2"
    retry 100 0.05 "$dir/lldpd.log" "lldpd of $2 does not answer" lldpd_answers "$dir/lldpd.sock"
}

# lldpd on each host given as "name address" (see start_lldpd), once their agents listen;
# returns once each of them listens, and has sent its first frames.
start_speakers() {
    local prefix=$1 dir h name address
    shift
    dir=$(lab_dir "$prefix")
    for h in "$@"; do
        read -r name address <<<"$h"
        start_lldpd "$prefix" "$name" "$address"
    done
    for h in "$@"; do
        read -r name address <<<"$h"
        wait_for_lldpd "$prefix" "$name"
    done
    # lldpd sends every 30 s: once all of them listen, each sends at once.
    for h in "$@"; do
        read -r name address <<<"$h"
        lldpcli -u "$dir/$name/lldpd.sock" update >/dev/null
    done
}

# Waits until the lldpd of host `name` has heard `count` neighbours.
wait_for_lldp() {
    local dir
    dir="$(lab_dir "$1")/$2"
    retry 300 0.1 "$dir/lldpd.log" "lldpd of $2 heard fewer than $3 neighbours" \
        lldpd_heard "$dir/lldpd.sock" "$3"
}

# The 24-bit address of swarm member i (1-based) in 198.18.4.0/22, skipping .0 and .255.
swarm_address() {
    local i=$1 block n
    block=$(((i - 1) / 254))
    n=$((i + 2 * block))
    echo "198.18.$((4 + n / 256)).$((n % 256))"
}

# lab.tsv with its header only.
start_table() {
    local columns=(role name netns address mac community reach description_hex engine_id address6
        link_local6)
    (IFS=$'\t' && echo "# ${columns[*]}") >"$1/lab.tsv"
}

# One line of lab.tsv: its eleven columns.
record() {
    local dir=$1
    shift
    (($# == 11)) || { say "lab.tsv takes 11 columns, not $#"; return 1; }
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$dir/lab.tsv"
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
        "$engine" - -
}

# eth1 of a host already built, with a line of its own in lab.tsv.
add_second_interface() {
    local prefix=$1 dir=$2 role=$3 name=$4 host=$5 address=$6 mac=$7
    plug "$prefix" "$name" "$prefix-$host" eth1 "$mac" "$address"
    record "$dir" "$role" "$name" "$prefix-$host" "$address" "$mac" - - - - - -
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

# Removes what an earlier lab of this prefix left and makes the lab's folder; from here on, a
# failure removes what was built and ends the script.
begin_lab() {
    local prefix=$1
    down "$prefix" 2>/dev/null
    # shellcheck disable=SC2064 # the prefix is fixed now, whatever the caller's variables later
    trap "say 'up failed, removing what was built'; down '$prefix'; exit 1" ERR
    mkdir -p "$(lab_dir "$prefix")"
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
    begin_lab "$prefix"
    dir=$(lab_dir "$prefix")

    make_namespace "$prefix-sw"
    for bridge in br0 br1 br2; do
        ip -n "$prefix-sw" link add "$bridge" type bridge
        ip -n "$prefix-sw" link set "$bridge" up
    done

    start_table "$dir"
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
    leave_watchdog "$prefix" "$dir"
    trap - ERR
    echo "$dir"
}

# When NETLAB_OWNER_PID is set, a watchdog that runs down once that process has ended.
leave_watchdog() {
    local prefix=$1 dir=$2
    if [[ -n ${NETLAB_OWNER_PID:-} ]]; then
        # shellcheck disable=SC2016 # expanded by the watchdog's own shell
        setsid bash -c 'tail --pid="$1" -f /dev/null; exec "$2" down "$3"' watchdog \
            "$NETLAB_OWNER_PID" "$(realpath "$0")" "$prefix" </dev/null >/dev/null 2>&1 &
        echo $! >"$dir/watchdog.pid"
    fi
}

# One host of the crawl's network (see CRAWL_HOSTS), with its line in lab.tsv.
add_crawl_host() {
    local prefix=$1 dir=$2 program=$3 role=$4 name=$5 address=$6 mac=$7 kind=$8 gateway=$9
    local description=${10} hex=- community=- reach=- agentx=
    make_namespace "$prefix-$name"
    plug "$prefix" "$name" "$prefix-$name" eth0 "$mac" "$address"
    [[ $gateway == - ]] || ip -n "$prefix-$name" route add default via "$gateway"
    if [[ $kind != - ]]; then
        community=merlak
        reach=routed
        [[ ${address%.*} != "$LAN" ]] || reach=lan
    fi
    case $kind in
        -) ;;
        snmpd | snmpd+lldp)
            hex=$(description_hex "$description")
            [[ $kind == snmpd ]] || agentx="$dir/$name/agentx.sock"
            start_agent "$prefix" "$name" merlak - "$hex" "$agentx"
            ;;
        *) start_table_agent "$prefix" "$name" "$program" "$kind" ;;
    esac
    record "$dir" "$role" "$name" "$prefix-$name" "$address" "$mac" "$community" "$reach" "$hex" \
        - - -
}

up_crawl() {
    local prefix=$1 program=$2 dir h role name host address mac kind gateway description bridge
    local agents=() speakers=()
    [[ -x $program ]] || usage
    check_platform "$prefix"
    [[ -x $LLDPD ]] || skip "$LLDPD is missing (Debian package lldpd)"
    begin_lab "$prefix"
    dir=$(lab_dir "$prefix")

    make_namespace "$prefix-sw"
    for bridge in br0 br1 br3; do
        # A bridge drops LLDP frames (01:80:c2:00:00:0e) unless told to pass them on.
        ip -n "$prefix-sw" link add "$bridge" type bridge group_fwd_mask 0x4000
        ip -n "$prefix-sw" link set "$bridge" up
    done
    start_table "$dir"
    for h in "${CRAWL_HOSTS[@]}"; do
        read -r role name address mac kind gateway description <<<"$h"
        add_crawl_host "$prefix" "$dir" "$program" "$role" "$name" "$address" "$mac" "$kind" \
            "$gateway" "$description"
        [[ $kind == - ]] || agents+=("$name")
        [[ $kind != snmpd+lldp ]] || speakers+=("$name $address")
    done
    for h in "${CRAWL_SECOND_INTERFACES[@]}"; do
        read -r role name host address mac <<<"$h"
        add_second_interface "$prefix" "$dir" "$role" "$name" "$host" "$address" "$mac"
    done
    ip netns exec "$prefix-ra" sysctl -qw net.ipv4.ip_forward=1
    ip netns exec "$prefix-rb" sysctl -qw net.ipv4.ip_forward=1
    ip -n "$prefix-ra" route add "$BEHIND.0/24" via "$WAN.2"
    # c1 and c4 talked to their routers; c2 and c3 never did.
    ip -n "$prefix-ra" neigh replace "$LAN.11" lladdr 02:00:00:00:05:11 dev eth0 nud permanent
    ip -n "$prefix-rb" neigh replace "$BEHIND.12" lladdr 02:00:00:00:05:32 dev eth1 nud permanent

    wait_for_agents "$prefix" "${agents[@]}"
    start_speakers "$prefix" "${speakers[@]}"
    # Each router hears the other and its own LLDP agent.
    wait_for_lldp "$prefix" ra 2
    wait_for_lldp "$prefix" rb 2
    leave_watchdog "$prefix" "$dir"
    trap - ERR
    echo "$dir"
}

# The IPv4 address of host part `host` in subnet `subnet` (198.18.<subnet>.<host>), or - when
# `families` has no 4.
address4_of() {
    local subnet=$1 host=$2 families=$3
    if [[ $families == *4* ]]; then echo "198.18.$subnet.$host"; else echo -; fi
}

# Its IPv6 mirror (fd00:198:18:<subnet>::<host>, the host part written as in IPv4), or - when
# `families` has no 6.
address6_of() {
    local subnet=$1 host=$2 families=$3
    if [[ $families != *6* ]]; then
        echo -
    elif ((subnet == 0)); then
        echo "$ULA::$host"
    else
        echo "$ULA:$subnet::$host"
    fi
}

# The link-local address that the kernel makes from a MAC (EUI-64: the universal/local bit
# flipped, ff:fe in the middle), written as the kernel writes it, or - when `families` has no 6.
link_local_of() {
    local mac=$1 families=$2 octets
    [[ $families == *6* ]] || { echo - && return; }
    IFS=: read -ra octets <<<"$mac"
    local first=$(((0x${octets[0]} ^ 2) << 8 | 0x${octets[1]}))
    local rest
    rest=$(printf '%x:%x:%x' $((0x${octets[2]} << 8 | 0xff)) $((0xfe << 8 | 0x${octets[3]})) \
        $((0x${octets[4]} << 8 | 0x${octets[5]})))
    # The longest run of zero groups is written "::": 0:0:0 before the interface identifier,
    # with its first group when that is 0 too.
    if ((first == 0)); then echo "fe80::$rest"; else printf 'fe80::%x:%s\n' "$first" "$rest"; fi
}

# A veth from br<subnet> to <ifname> of a namespace, with the addresses of `host` in `families`.
plug_dual() {
    local prefix=$1 port=$2 ns=$3 ifname=$4 mac=$5 subnet=$6 host=$7 families=$8
    veth_to "$prefix" "$port" "$ns" "$ifname" "$mac" "br$subnet"
    if [[ $families == *4* ]]; then
        ip -n "$ns" addr add "$(address4_of "$subnet" "$host" 4)/24" dev "$ifname"
    fi
    if [[ $families == *6* ]]; then
        ip -n "$ns" addr add "$(address6_of "$subnet" "$host" 6)/64" dev "$ifname"
    fi
    ip -n "$ns" link set "$ifname" up
}

# Default routes through rt's address on the routed subnet, in each of `families`.
route_through_rt() {
    local ns=$1 families=$2
    [[ $families != *4* ]] || ip -n "$ns" route add default via "$WAN.1"
    [[ $families != *6* ]] || ip -n "$ns" -6 route add default via "$ULA:1::1"
}

# One host of the dual-stack network, given as a line of DUAL_HOSTS, with its line in lab.tsv.
add_dual_host() {
    local prefix=$1 dir=$2 role name subnet host mac families kind reach engine description
    local community=- hex=- agentx=
    read -r role name subnet host mac families kind reach engine description <<<"$3"
    make_namespace "$prefix-$name" "$families"
    plug_dual "$prefix" "$name" "$prefix-$name" eth0 "$mac" "$subnet" "$host" "$families"
    [[ $reach != routed ]] || route_through_rt "$prefix-$name" "$families"
    if [[ $kind != - ]]; then
        community=merlak
        hex=$(description_hex "$description")
        [[ $kind == snmpd ]] || agentx="$dir/$name/agentx.sock"
        start_agent "$prefix" "$name" merlak "$engine" "$hex" "$agentx" "$families"
    fi
    record "$dir" "$role" "$name" "$prefix-$name" "$(address4_of "$subnet" "$host" "$families")" \
        "$mac" "$community" "$reach" "$hex" "$engine" \
        "$(address6_of "$subnet" "$host" "$families")" "$(link_local_of "$mac" "$families")"
}

# eth1 of a host of the dual-stack network, given as a line of DUAL_SECOND_INTERFACES, with a
# line of its own in lab.tsv.
add_dual_second_interface() {
    local prefix=$1 dir=$2 role name host subnet part mac
    read -r role name host subnet part mac <<<"$3"
    plug_dual "$prefix" "$name" "$prefix-$host" eth1 "$mac" "$subnet" "$part" 46
    record "$dir" "$role" "$name" "$prefix-$host" "$(address4_of "$subnet" "$part" 46)" "$mac" \
        - - - - "$(address6_of "$subnet" "$part" 46)" "$(link_local_of "$mac" 46)"
}

# rt forwards both families; the manager reaches the routed subnet through rt. Its default
# routes, also through rt, go no further, and nothing is routed to or from its second link.
route_dual() {
    local prefix=$1
    ip netns exec "$prefix-rt" sysctl -qw net.ipv4.ip_forward=1 net.ipv6.conf.all.forwarding=1
    ip -n "$prefix-mgr" route add "$WAN.0/24" via "$LAN.1"
    ip -n "$prefix-mgr" route add default via "$LAN.1"
    ip -n "$prefix-mgr" -6 route add "$ULA:1::/64" via "$ULA::1"
    ip -n "$prefix-mgr" -6 route add default via "$ULA::1"
}

# The bridges of the dual-stack network, in "sw". LLDP frames (01:80:c2:00:00:0e) pass; every
# multicast reaches every port, ff02::1 and the groups of neighbour discovery alike, as no one
# here sends the queries that snooping needs.
make_dual_switch() {
    local prefix=$1 bridge
    make_namespace "$prefix-sw"
    for bridge in br0 br1 br2; do
        ip -n "$prefix-sw" link add "$bridge" type bridge group_fwd_mask 0x4000 mcast_snooping 0
        ip -n "$prefix-sw" link set "$bridge" up
    done
}

up_dual() {
    local prefix=$1 extra=0 dir h i role name subnet host mac families kind reach address
    local agents=() speakers=() routed=()
    shift
    if (($# == 2)) && [[ $1 == agents ]]; then
        extra=$2
        shift 2
    fi
    if (($# != 0)) || ! [[ $extra =~ ^[0-9]+$ ]] || ((extra > MAX_EXTRA_AGENTS)); then
        usage
    fi
    check_platform "$prefix"
    [[ -d /proc/sys/net/ipv6 ]] || skip "this kernel has no IPv6"
    [[ -x $LLDPD ]] || skip "$LLDPD is missing (Debian package lldpd)"
    begin_lab "$prefix"
    dir=$(lab_dir "$prefix")

    make_dual_switch "$prefix"
    start_table "$dir"
    for h in "${DUAL_HOSTS[@]}"; do
        add_dual_host "$prefix" "$dir" "$h"
        read -r role name subnet host mac families kind reach _ <<<"$h"
        address=$(address6_of "$subnet" "$host" "$families")
        [[ $kind == - ]] || agents+=("$name:$families")
        [[ $kind != snmpd+lldp ]] || speakers+=("$name $address")
        [[ $reach != routed || $address == - ]] || routed+=("$address $mac")
    done
    for h in "${DUAL_SECOND_INTERFACES[@]}"; do
        add_dual_second_interface "$prefix" "$dir" "$h"
    done
    for ((i = 1; i <= extra; i++)); do
        mac=$(printf '02:00:00:00:02:%02x' "$i")
        add_dual_host "$prefix" "$dir" "agent b$i 0 $((100 + i)) $mac 46 snmpd lan - Bench agent $i"
        agents+=("b$i:46")
    done
    route_dual "$prefix"
    # rt has talked to the routed agents over IPv6: a crawl of rt finds them among its neighbours.
    for h in "${routed[@]}"; do
        read -r address mac <<<"$h"
        ip -n "$prefix-rt" neigh replace "$address" lladdr "$mac" dev eth1 nud permanent
    done

    wait_for_agents "$prefix" "${agents[@]}"
    start_speakers "$prefix" "${speakers[@]}"
    # rt and r1 hear each other.
    wait_for_lldp "$prefix" rt 1
    wait_for_lldp "$prefix" r1 1
    leave_watchdog "$prefix" "$dir"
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
        # lldpd names its processes "lldpd: ..." rather than by its path; its other process
        # ends with the one started.
        for file in "$dir"/*/lldpd.pid; do
            [[ -e $file ]] && stop_pid_file "$file" "lldpd"
        done
        for file in "$dir"/*/table_agent.pid; do
            [[ -e $file ]] && stop_pid_file "$file" table_agent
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
    up)
        case ${3:-} in
            crawl)
                (($# == 4)) || usage
                up_crawl "$2" "$4"
                ;;
            dual) up_dual "$2" "${@:4}" ;;
            *) up "${@:2}" ;;
        esac
        ;;
    down) down "$2" ;;
    get) (($# >= 4)) || usage; get "${@:2}" ;;
    restart) (($# == 3 || $# == 4)) || usage; restart "${@:2}" ;;
    *) usage ;;
esac
