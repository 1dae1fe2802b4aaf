# The private network of the screenshots, for make_screenshot.sh of each window to source: a
# few stand-in agents with fixed MAC addresses answer any datagram from namespaces of their own,
# all on 198.18.0.0/24 behind one bridge, with the window's namespace "$prefix-win" at $net.2.
# Nothing is sent on the host's links. screenshot_network_up builds it, screenshot_network_down
# ends the stand-ins (and whatever else the caller put in pids) and removes the namespaces.
readonly prefix=flshot
readonly net=198.18.0

# name address mac description
readonly agents=(
    "a1 $net.11 00:1a:2b:3c:4d:01 Cisco IOS Software, C2960 Software (C2960-LANBASEK9-M)"
    "a2 $net.12 00:0e:7f:22:15:9c HP ProCurve J9280A Switch 2510G-48"
    "a3 $net.13 00:80:77:5e:10:42 Imprimante du caf\xe9 - Brother HL-L5100DN"
    "a4 $net.20 b8:27:eb:41:07:d3 Linux sonde-salle-B 6.1.0-13-arm64 #1 SMP aarch64"
    "a5 $net.9 00:50:56:9a:3f:11 Onduleur\x1fsalle serveurs"
)

# Answers every datagram with a GetResponse carrying sysDescr (the description's octets).
readonly responder='
import socket, sys
def item(tag, body):
    size = len(body)
    return bytes([tag]) + (bytes([size]) if size < 128 else bytes([0x81, size])) + body
description = sys.argv[1].encode("latin-1").decode("unicode_escape").encode("latin-1")
binding = item(0x30, item(0x06, bytes.fromhex("2b06010201010100")) + item(0x04, description))
pdu = item(0xA2, item(0x02, b"\0") * 3 + item(0x30, binding))
reply = item(0x30, item(0x02, b"\0") + item(0x04, b"merlak") + pdu)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("0.0.0.0", 161))
print("ready", flush=True)
while True:
    _, sender = s.recvfrom(8192)
    s.sendto(reply, sender)
'

pids=()
screenshot_network_down() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for ns in /run/netns/"$prefix"-*; do
        [[ -e $ns ]] && ip netns del "${ns##*/}"
    done
}

namespace() {
    ip netns add "$prefix-$1"
    ip netns exec "$prefix-$1" sysctl -qw net.ipv6.conf.default.disable_ipv6=1
    ip -n "$prefix-$1" link set lo up
}
plug() {  # name address mac
    ip -n "$prefix-sw" link add "$1" type veth peer name eth0 netns "$prefix-$1"
    ip -n "$prefix-sw" link set "$1" master br0 up
    ip -n "$prefix-$1" link set eth0 address "$3"
    ip -n "$prefix-$1" addr add "$2/24" dev eth0
    ip -n "$prefix-$1" link set eth0 up
}

screenshot_network_up() {
    namespace sw
    ip -n "$prefix-sw" link add br0 type bridge
    ip -n "$prefix-sw" link set br0 up
    namespace win
    plug win "$net.2" 02:00:00:00:00:f0
    for agent in "${agents[@]}"; do
        read -r name address mac description <<<"$agent"
        namespace "$name"
        plug "$name" "$address" "$mac"
        exec {ready}< <(ip netns exec "$prefix-$name" python3 -c "$responder" "$description")
        pids+=($!)
        read -r -u "$ready" _
    done
}
