// An SNMP agent of the crawl's test network whose tables a real agent would never serve: run in
// its namespace (ip netns exec <prefix>-<host> table_agent KIND), it answers on UDP port 161, in
// the community "merlak", until it is ended.
//
// Kinds:
//   loop     answers every GetNext and GetBulk with the identifier it was asked, for ever
//   huge     an ARP table of 100,000 neighbours, every one outside the crawl's scope
//   outside  tables that point out of the scope: ARP neighbours, a public next hop, connected
//            networks and an LLDP neighbour that all lie outside it
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/agents/stand_in_agent.h"

namespace {

constexpr std::uint32_t ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return a << 24 | b << 16 | c << 8 | d;
}

constexpr int kHugeTableRows = 100000;
constexpr std::size_t kLargestDatagram = 65535;

bool describe(const std::string& kind, TStandInAgent& agent) {
    AddObjectIdRow(agent.Objects, "1.3.6.1.4.1.8072.3.2.10");
    if (kind == "loop") {
        agent.Description = "Agent whose walks loop";
        agent.Loops = true;
    } else if (kind == "huge") {
        agent.Description = "Agent with a table of 100,000 rows";
        for (std::uint32_t row = 0; row < kHugeTableRows; ++row) {
            AddArpRow(agent.Objects, ip(198, 19, 0, 0) + row);
        }
    } else if (kind == "outside") {
        agent.Description = "Agent whose tables point outside";
        AddArpRow(agent.Objects, ip(203, 0, 113, 7));
        AddArpRow(agent.Objects, ip(198, 19, 200, 1));
        AddRouteRow(agent.Objects, 0, 0, ip(203, 0, 113, 1));
        AddRouteRow(agent.Objects, ip(192, 0, 2, 0), 24, 0);
        AddRouteRow(agent.Objects, ip(198, 18, 200, 0), 24, 0);
        AddLldpRows(agent.Objects, 1, ip(198, 19, 9, 9), "outside");
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    TStandInAgent agent;
    if (argc != 2 || !describe(argv[1], agent)) {
        std::fprintf(stderr, "usage: table_agent loop|huge|outside\n");
        return 2;
    }
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(161);
    if (handle < 0 || bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("table_agent: UDP port 161");
        return 1;
    }
    std::string datagram(kLargestDatagram, '\0');
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t count = recvfrom(handle, datagram.data(), datagram.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (count < 0) {
            continue;
        }
        if (const auto answer =
                StandInAnswer(agent, datagram.substr(0, static_cast<std::size_t>(count)))) {
            sendto(handle, answer->data(), answer->size(), 0, reinterpret_cast<sockaddr*>(&from),
                   length);
        }
    }
}
