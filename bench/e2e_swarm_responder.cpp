// Answers discovery requests for a whole swarm of agents from one program, on UDP port 161:
//  - a request sent to a broadcast address gets one reply from every IPv4 address of this host
//    inside 198.18.4.0/22, each sent from its own address back to the requester, as fast as the
//    host can;
//  - a request sent to one of those addresses gets one reply from that address, as the agent
//    living there would send it, so that a unicast sweep finds every member.
// Each reply echoes the request's version, community and request-id, and binds the requested
// object: sysUpTime.0 to TimeTicks 0, anything else to the sysDescr "Swarm member <address>".
// Meant for the "sm" host of the test network (netlab.sh up <prefix> swarm N).
//
//   e2e_swarm_responder [--requests N] [--seconds S]
//
// Ends after N broadcast requests (default 1), S seconds (default 30) or SIGTERM. Prints one
// line per broadcast request, and at the end how many unicast requests it answered.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using Octets = std::vector<std::uint8_t>;
using View = std::span<const std::uint8_t>;

constexpr std::uint32_t kSwarmNetwork = 0xC6120400;  // 198.18.4.0
constexpr std::uint32_t kSwarmMask = 0xFFFFFC00;     // /22
constexpr std::uint16_t kSnmpPort = 161;
constexpr std::size_t kReceiveBuffer = 8192;

constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kObjectId = 0x06;
constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kTimeTicks = 0x43;
constexpr std::uint8_t kGetRequestPdu = 0xA0;
constexpr std::uint8_t kGetResponsePdu = 0xA2;
constexpr std::uint8_t kLongLength = 0x80;
// Two length octets at most: no datagram reaches 65,536 octets.
constexpr std::size_t kLargestLengthOctets = 2;

const Octets kSysUpTime{0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x03, 0x00};

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

Octets item(std::uint8_t tag, const Octets& content) {
    const std::size_t size = content.size();
    Octets out;
    out.reserve(size + 2 + kLargestLengthOctets);
    out.push_back(tag);
    if (size >= kLongLength) {
        out.push_back(kLongLength | kLargestLengthOctets);
        out.push_back(static_cast<std::uint8_t>(size >> 8));
    }
    out.push_back(static_cast<std::uint8_t>(size));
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

// The content of the item at the front of `in` when it has tag `tag`; `in` then starts after it.
std::optional<View> take(View& in, std::uint8_t tag) {
    if (in.size() < 2 || in[0] != tag) {
        return std::nullopt;
    }
    std::size_t length = in[1];
    std::size_t header = 2;
    if (length >= kLongLength) {
        const std::size_t octets = length - kLongLength;
        if (octets == 0 || octets > kLargestLengthOctets || in.size() < header + octets) {
            return std::nullopt;
        }
        length = 0;
        for (std::size_t i = 0; i < octets; ++i) {
            length = length << 8 | in[header + i];
        }
        header += octets;
    }
    if (in.size() - header < length) {
        return std::nullopt;
    }
    const View content = in.subspan(header, length);
    in = in.subspan(header + length);
    return content;
}

// The same integer in the fewest octets, as an agent that decodes the request-id and encodes it
// again answers: some scanners send -1 in four octets and read the reply at fixed offsets.
Octets minimalInteger(View content) {
    std::size_t start = 0;
    while (start + 1 < content.size() && ((content[start] == 0x00 && content[start + 1] < 0x80) ||
                                          (content[start] == 0xFF && content[start + 1] >= 0x80))) {
        ++start;
    }
    return Octets(content.begin() + static_cast<std::ptrdiff_t>(start), content.end());
}

// What a reply echoes of a GetRequest: the octets of each field's content.
struct Request {
    Octets version;
    Octets community;
    Octets requestId;
    Octets name;  // of the first binding
};

std::optional<Request> readRequest(View datagram) {
    const auto message = take(datagram, kSequence);
    if (!message) {
        return std::nullopt;
    }
    View fields = *message;
    const auto version = take(fields, kInteger);
    const auto community = take(fields, kOctetString);
    auto pdu = take(fields, kGetRequestPdu);
    if (!version || !community || !pdu) {
        return std::nullopt;
    }
    const auto requestId = take(*pdu, kInteger);
    const bool status = take(*pdu, kInteger) && take(*pdu, kInteger);
    auto bindings = take(*pdu, kSequence);
    auto binding = bindings ? take(*bindings, kSequence) : std::nullopt;
    const auto name = binding ? take(*binding, kObjectId) : std::nullopt;
    if (!requestId || !status || !name) {
        return std::nullopt;
    }
    return Request{{version->begin(), version->end()},
                   {community->begin(), community->end()},
                   minimalInteger(*requestId),
                   {name->begin(), name->end()}};
}

Octets reply(const Request& request, std::string_view description) {
    const Octets value = request.name == kSysUpTime
                             ? item(kTimeTicks, {0})
                             : item(kOctetString, Octets(description.begin(), description.end()));
    const Octets binding = item(kSequence, concat({item(kObjectId, request.name), value}));
    const Octets pdu =
        item(kGetResponsePdu, concat({item(kInteger, request.requestId), item(kInteger, {0}),
                                      item(kInteger, {0}), item(kSequence, binding)}));
    return item(kSequence, concat({item(kInteger, request.version),
                                   item(kOctetString, request.community), pdu}));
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

// One datagram, with the requester and the address it was sent to.
struct Arrival {
    std::size_t size = 0;
    sockaddr_in from{};
    in_addr to{};
};

std::optional<Arrival> receive(int fd, std::vector<std::uint8_t>& buffer) {
    Arrival arrival;
    iovec io{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &arrival.from;
    message.msg_namelen = sizeof arrival.from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t received = recvmsg(fd, &message, 0);
    if (received < 0) {
        return std::nullopt;
    }
    arrival.size = static_cast<std::size_t>(received);
    for (cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr; h = CMSG_NXTHDR(&message, h)) {
        if (h->cmsg_level == IPPROTO_IP && h->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(h), sizeof info);
            arrival.to = info.ipi_addr;
        }
    }
    return arrival;
}

class Swarm {
  public:
    explicit Swarm(std::vector<in_addr> members) : members_(std::move(members)) {
        for (std::size_t i = 0; i < members_.size(); ++i) {
            descriptions_.push_back(std::string("Swarm member ") + inet_ntoa(members_[i]));
            index_[members_[i].s_addr] = i;
        }
    }

    std::size_t size() const { return members_.size(); }
    std::size_t unicastAnswered() const { return unicastAnswered_; }

    // Answers for every member, or for the one the request was sent to; true for a broadcast.
    bool answer(int fd, const Arrival& arrival, const Request& request) {
        const auto member = index_.find(arrival.to.s_addr);
        if (member != index_.end()) {
            const std::size_t i = member->second;
            unicastAnswered_ +=
                sendFrom(fd, members_[i], arrival.from, reply(request, descriptions_[i])) ? 1 : 0;
            return false;
        }
        const auto start = std::chrono::steady_clock::now();
        std::size_t sent = 0;
        for (std::size_t i = 0; i < members_.size(); ++i) {
            sent +=
                sendFrom(fd, members_[i], arrival.from, reply(request, descriptions_[i])) ? 1 : 0;
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        std::printf("request from %s: %zu replies sent in %.2f ms\n",
                    inet_ntoa(arrival.from.sin_addr), sent, took.count());
        std::fflush(stdout);
        return true;
    }

  private:
    std::vector<in_addr> members_;
    std::vector<std::string> descriptions_;
    std::unordered_map<in_addr_t, std::size_t> index_;
    std::size_t unicastAnswered_ = 0;
};

int openSocket() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kSnmpPort);
    if (fd < 0 || setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        std::perror("e2e_swarm_responder: socket on port 161");
        return -1;
    }
    return fd;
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
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigaction(SIGTERM, &stop, nullptr);

    Swarm swarm(swarmAddresses());
    const int fd = openSocket();
    if (fd < 0) {
        return 1;
    }
    std::printf("listening for %zu members\n", swarm.size());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::uint8_t> buffer(kReceiveBuffer);
    for (int handled = 0; handled < requests && stopRequested == 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        const std::optional<Arrival> arrival = receive(fd, buffer);
        const std::optional<Request> request =
            arrival ? readRequest(View(buffer.data(), arrival->size)) : std::nullopt;
        if (request && swarm.answer(fd, *arrival, *request)) {
            ++handled;
        }
    }
    std::printf("%zu unicast requests answered\n", swarm.unicastAnswered());
    close(fd);
    return 0;
}
