// Answers discovery requests for a whole swarm of agents from one program: for each request that
// arrives on UDP port 161, one sysDescr reply from every IPv4 address of this host inside
// 198.18.4.0/22, each sent from its own address back to the requester, as fast as the host can.
// Meant for the "sm" host of the test network (netlab.sh up <prefix> swarm N).
//
//   e2e_swarm_responder [--requests N] [--seconds S]
//
// Ends after N requests (default 1) or S seconds (default 30). Prints one line per request.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Octets = std::vector<std::uint8_t>;

constexpr std::uint32_t kSwarmNetwork = 0xC6120400;  // 198.18.4.0
constexpr std::uint32_t kSwarmMask = 0xFFFFFC00;     // /22
constexpr std::uint16_t kSnmpPort = 161;
constexpr std::size_t kReceiveBuffer = 8192;

// Short-form BER item: every reply here stays below 128 octets per item.
Octets item(std::uint8_t tag, const Octets& content) {
    Octets out{tag, static_cast<std::uint8_t>(content.size())};
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Octets concat(std::initializer_list<Octets> parts) {
    Octets out;
    for (const Octets& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Octets reply(std::string_view description) {
    const Octets sysDescr{0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00};
    const Octets binding = item(
        0x30,
        concat({item(0x06, sysDescr), item(0x04, Octets(description.begin(), description.end()))}));
    const Octets pdu = item(
        0xA2, concat({item(0x02, {0}), item(0x02, {0}), item(0x02, {0}), item(0x30, binding)}));
    return item(0x30, concat({item(0x02, {0}), item(0x04, {'m', 'e', 'r', 'l', 'a', 'k'}), pdu}));
}

std::vector<in_addr> swarmAddresses() {
    std::vector<in_addr> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return found;
    }
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const in_addr address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
        if ((ntohl(address.s_addr) & kSwarmMask) == kSwarmNetwork) {
            found.push_back(address);
        }
    }
    freeifaddrs(list);
    return found;
}

// Sends from `source`, one of this host's addresses, whatever the socket is bound to.
bool sendFrom(int fd, const in_addr& source, const sockaddr_in& to, const Octets& data) {
    iovec io{const_cast<std::uint8_t*>(data.data()), data.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = const_cast<sockaddr_in*>(&to);
    message.msg_namelen = sizeof to;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_spec_dst = source;
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    return sendmsg(fd, &message, 0) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 1;
    double seconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        if (flag == "--requests") {
            requests = std::atoi(argv[i + 1]);
        } else if (flag == "--seconds") {
            seconds = std::atof(argv[i + 1]);
        }
    }
    const std::vector<in_addr> members = swarmAddresses();
    std::vector<Octets> replies;
    for (const in_addr& a : members) {
        replies.push_back(reply(std::string("Swarm member ") + inet_ntoa(a)));
    }

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kSnmpPort);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        std::perror("e2e_swarm_responder: bind to port 161");
        return 1;
    }
    std::printf("listening for %zu members\n", members.size());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::uint8_t> buffer(kReceiveBuffer);
    for (int handled = 0; handled < requests;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        if (recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                     &fromLength) < 0) {
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        std::size_t sent = 0;
        for (std::size_t i = 0; i < members.size(); ++i) {
            sent += sendFrom(fd, members[i], from, replies[i]) ? 1 : 0;
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        std::printf("request from %s: %zu replies sent in %.2f ms\n", inet_ntoa(from.sin_addr),
                    sent, took.count());
        std::fflush(stdout);
        ++handled;
    }
    close(fd);
    return 0;
}
