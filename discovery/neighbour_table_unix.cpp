#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

#include "discovery/neighbour_table.h"

namespace {

// Large enough for one part of a dump; the kernel sizes its parts after the reader's buffer.
constexpr std::size_t kReceiveBufferSize = 32768;
constexpr std::uint16_t kUsableStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

using TMessageHandler = std::function<void(const nlmsghdr&)>;
using TClock = std::chrono::steady_clock;

int Dispatch(const nlmsghdr* message, void* handler) {
    (*static_cast<const TMessageHandler*>(handler))(*message);
    return MNL_CB_OK;
}

// An rtnetlink socket of this thread's network namespace with its receive buffer. It keeps the
// first error of the socket itself (not a refusal of the kernel), for the lookup's result.
class TNetlinkSocket {
  public:
    // `groups`: the notification groups to join; none for a socket that only asks.
    explicit TNetlinkSocket(unsigned groups)
        : socket_(mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC)), buffer_(kReceiveBufferSize) {
        if (socket_ == nullptr) {
            Failed(errno);
        } else if (mnl_socket_bind(socket_, groups, MNL_SOCKET_AUTOPID) < 0) {
            Failed(errno);
            mnl_socket_close(socket_);
            socket_ = nullptr;
        }
    }
    ~TNetlinkSocket() {
        if (socket_ != nullptr) {
            mnl_socket_close(socket_);
        }
    }
    TNetlinkSocket(const TNetlinkSocket&) = delete;
    TNetlinkSocket& operator=(const TNetlinkSocket&) = delete;

    bool IsOpen() const { return socket_ != nullptr; }
    // The first error of the socket, 0 when none.
    int Failure() const { return failure_; }

  protected:
    // Keeps `error` when it is the first; returns it.
    int Failed(int error) {
        if (failure_ == 0) {
            failure_ = error;
        }
        return error;
    }

    mnl_socket* socket_;
    std::vector<char> buffer_;
    int failure_ = 0;
};

// One request-and-answers conversation after another with the kernel's routing tables.
class TRouteSocket : public TNetlinkSocket {
  public:
    TRouteSocket() : TNetlinkSocket(0) {}

    // Starts a request in the buffer; the caller adds its header and attributes.
    nlmsghdr* NewRequest(std::uint16_t type, std::uint16_t flags) {
        nlmsghdr* request = mnl_nlmsg_put_header(buffer_.data());
        request->nlmsg_type = type;
        request->nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | NLM_F_ACK | flags);
        request->nlmsg_seq = ++sequence_;
        return request;
    }

    // Sends the request and hands every answer to `handler`. 0 once the kernel has acknowledged
    // it, else the error number of the kernel's refusal (ENOENT: no such entry) or of the socket.
    int Run(const nlmsghdr* request, const TMessageHandler& handler) {
        const unsigned sequence = request->nlmsg_seq;
        if (mnl_socket_sendto(socket_, request, request->nlmsg_len) < 0) {
            return Failed(errno);
        }
        const unsigned portId = mnl_socket_get_portid(socket_);
        for (;;) {
            const ssize_t received = mnl_socket_recvfrom(socket_, buffer_.data(), buffer_.size());
            if (received <= 0) {
                return Failed(received < 0 ? errno : EPROTO);
            }
            const int state =
                mnl_cb_run(buffer_.data(), static_cast<std::size_t>(received), sequence, portId,
                           &Dispatch, const_cast<TMessageHandler*>(&handler));
            if (state == MNL_CB_STOP) {
                return 0;
            }
            if (state == MNL_CB_ERROR) {
                return errno;
            }
        }
    }

  private:
    unsigned sequence_ = 0;
};

// The kernel's announcements of changes in the neighbour tables.
class TNeighbourEvents : public TNetlinkSocket {
  public:
    enum class TWait { Received, Lost, TimeUp };

    TNeighbourEvents() : TNetlinkSocket(RTMGRP_NEIGH) {}

    // Waits until `deadline` for announcements and hands each one that came to `handler`.
    // Lost: the kernel dropped some, the socket's buffer being full. TimeUp: none came in time,
    // or the socket failed (kept as its failure).
    TWait Next(TClock::time_point deadline, const TMessageHandler& handler) {
        pollfd ready{mnl_socket_get_fd(socket_), POLLIN, 0};
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
            if (left.count() <= 0) {
                return TWait::TimeUp;
            }
            const int count = poll(&ready, 1, static_cast<int>(left.count()));
            if (count > 0) {
                break;
            }
            if (count == 0) {
                return TWait::TimeUp;
            }
            if (errno != EINTR) {
                Failed(errno);
                return TWait::TimeUp;
            }
        }
        const ssize_t received = mnl_socket_recvfrom(socket_, buffer_.data(), buffer_.size());
        if (received < 0) {
            if (errno == ENOBUFS) {
                return TWait::Lost;
            }
            Failed(errno);
            return TWait::TimeUp;
        }
        // Announcements carry no sequence number and come from the kernel itself (port 0).
        mnl_cb_run(buffer_.data(), static_cast<std::size_t>(received), 0, 0, &Dispatch,
                   const_cast<TMessageHandler*>(&handler));
        return TWait::Received;
    }
};

template <typename Header, typename Visit>
void ForEachAttribute(const nlmsghdr& message, Visit visit) {
    mnl_attr_parse(
        &message, sizeof(Header),
        [](const nlattr* attribute, void* data) {
            (*static_cast<Visit*>(data))(*attribute);
            return MNL_CB_OK;
        },
        &visit);
}

bool HoldsU32(const nlattr& attribute) {
    return mnl_attr_get_payload_len(&attribute) == sizeof(std::uint32_t);
}

std::uint8_t FamilyOf(const THostAddress& address) {
    return address.IsIpv4() ? AF_INET : AF_INET6;
}

void PutAddress(nlmsghdr* request, std::uint16_t type, const THostAddress& address) {
    mnl_attr_put(request, type, address.OctetCount(), address.Octets());
}

bool HoldsAddress(const nlattr& attribute, const THostAddress& address) {
    return mnl_attr_get_payload_len(&attribute) == address.OctetCount() &&
           std::memcmp(mnl_attr_get_payload(&attribute), address.Octets(), address.OctetCount()) ==
               0;
}

// The device through which the address is reached directly, without a gateway.
// A link-local address's route is its link's: the one of its scope id.
std::optional<unsigned> DirectDevice(TRouteSocket& kernel, const THostAddress& address) {
    nlmsghdr* request = kernel.NewRequest(RTM_GETROUTE, 0);
    auto* route = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(request, sizeof(rtmsg)));
    route->rtm_family = FamilyOf(address);
    route->rtm_dst_len = static_cast<unsigned char>(8 * address.OctetCount());
    PutAddress(request, RTA_DST, address);
    if (address.ScopeId() != 0) {
        mnl_attr_put_u32(request, RTA_OIF, address.ScopeId());
    }

    std::optional<unsigned> device;
    bool viaGateway = false;
    const int refused = kernel.Run(request, [&](const nlmsghdr& message) {
        const auto* found = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(&message));
        if (message.nlmsg_type != RTM_NEWROUTE || found->rtm_type != RTN_UNICAST) {
            return;
        }
        ForEachAttribute<rtmsg>(message, [&](const nlattr& attribute) {
            const auto type = mnl_attr_get_type(&attribute);
            if (type == RTA_GATEWAY || type == RTA_VIA) {
                viaGateway = true;
            } else if (type == RTA_OIF && HoldsU32(attribute)) {
                device = mnl_attr_get_u32(&attribute);
            }
        });
    });
    if (refused != 0 || viaGateway) {
        return std::nullopt;
    }
    return device;
}

// True when the device resolves addresses with ARP or neighbour discovery: a 6-octet hardware
// address, not loopback, not marked NOARP (tunnels and the like).
bool ResolvesNeighbours(TRouteSocket& kernel, unsigned device) {
    nlmsghdr* request = kernel.NewRequest(RTM_GETLINK, 0);
    auto* link = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(request, sizeof(ifinfomsg)));
    link->ifi_family = AF_UNSPEC;
    link->ifi_index = static_cast<int>(device);

    bool arp = false;
    const int refused = kernel.Run(request, [&](const nlmsghdr& message) {
        const auto* found = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(&message));
        if (message.nlmsg_type != RTM_NEWLINK || (found->ifi_flags & (IFF_LOOPBACK | IFF_NOARP))) {
            return;
        }
        ForEachAttribute<ifinfomsg>(message, [&](const nlattr& attribute) {
            if (mnl_attr_get_type(&attribute) == IFLA_ADDRESS &&
                mnl_attr_get_payload_len(&attribute) == sizeof(TMacAddress)) {
                arp = true;
            }
        });
    });
    return refused == 0 && arp;
}

// The MAC address in a neighbour entry (an answer or an announcement) when the entry is the
// address's on the device and usable.
std::optional<TMacAddress> UsableEntry(const nlmsghdr& message, unsigned device,
                                       const THostAddress& address) {
    const auto* entry = static_cast<const ndmsg*>(mnl_nlmsg_get_payload(&message));
    if (message.nlmsg_type != RTM_NEWNEIGH || entry->ndm_family != FamilyOf(address) ||
        entry->ndm_ifindex != static_cast<int>(device) || (entry->ndm_state & kUsableStates) == 0) {
        return std::nullopt;
    }
    bool sameAddress = false;
    std::optional<TMacAddress> lladdr;
    ForEachAttribute<ndmsg>(message, [&](const nlattr& attribute) {
        const auto type = mnl_attr_get_type(&attribute);
        if (type == NDA_DST) {
            sameAddress = HoldsAddress(attribute, address);
        } else if (type == NDA_LLADDR &&
                   mnl_attr_get_payload_len(&attribute) == sizeof(TMacAddress)) {
            lladdr.emplace();
            std::memcpy(lladdr->data(), mnl_attr_get_payload(&attribute), lladdr->size());
        }
    });
    return sameAddress ? lladdr : std::nullopt;
}

// Hands to `mac` the usable entry of the address on the device when one passes by.
TMessageHandler KeepUsableEntry(std::optional<TMacAddress>& mac, unsigned device,
                                const THostAddress& address) {
    return [&mac, device, &address](const nlmsghdr& message) {
        if (auto usable = UsableEntry(message, device, address)) {
            mac = usable;
        }
    };
}

// A usable entry of the device's neighbour table for the address. The kernel answers a request
// for that one entry; one that refuses such requests (before Linux 5.0) is asked for its whole
// table, restricted to the device where it knows how.
std::optional<TMacAddress> FindNeighbour(TRouteSocket& kernel, unsigned device,
                                         const THostAddress& address) {
    std::optional<TMacAddress> mac;
    const TMessageHandler keep = KeepUsableEntry(mac, device, address);
    nlmsghdr* request = kernel.NewRequest(RTM_GETNEIGH, 0);
    auto* entry = static_cast<ndmsg*>(mnl_nlmsg_put_extra_header(request, sizeof(ndmsg)));
    entry->ndm_family = FamilyOf(address);
    entry->ndm_ifindex = static_cast<int>(device);
    PutAddress(request, NDA_DST, address);
    const int refused = kernel.Run(request, keep);
    if (refused == 0 || refused == ENOENT) {
        return mac;
    }

    request = kernel.NewRequest(RTM_GETNEIGH, NLM_F_DUMP);
    auto* filter = static_cast<ndmsg*>(mnl_nlmsg_put_extra_header(request, sizeof(ndmsg)));
    filter->ndm_family = FamilyOf(address);
    mnl_attr_put_u32(request, NDA_IFINDEX, device);
    return kernel.Run(request, keep) == 0 ? mac : std::nullopt;
}

// Sending to a neighbour that is not in the table makes the kernel send the ARP request or the
// neighbour solicitation, which an unprivileged program cannot do itself. The error when the
// kernel could not even queue the datagram (its neighbour table being full: no answer would then
// come), else 0.
int ProvokeResolution(const THostAddress& address, unsigned device) {
    const int family = FamilyOf(address);
    const int datagram = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (datagram < 0) {
        return errno;
    }
    // Without it, the kernel reports a datagram dropped for want of a table entry as sent.
    const int reportErrors = 1;
    sockaddr_storage target{};
    socklen_t length = 0;
    if (family == AF_INET) {
        setsockopt(datagram, IPPROTO_IP, IP_RECVERR, &reportErrors, sizeof reportErrors);
        auto& ipv4 = reinterpret_cast<sockaddr_in&>(target);
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(kDiscardPort);
        std::memcpy(&ipv4.sin_addr, address.Octets(), address.OctetCount());
        length = sizeof ipv4;
    } else {
        setsockopt(datagram, IPPROTO_IPV6, IPV6_RECVERR, &reportErrors, sizeof reportErrors);
        auto& ipv6 = reinterpret_cast<sockaddr_in6&>(target);
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(kDiscardPort);
        std::memcpy(&ipv6.sin6_addr, address.Octets(), address.OctetCount());
        ipv6.sin6_scope_id = address.IsLinkLocal() ? device : 0;
        length = sizeof ipv6;
    }
    const ssize_t sent =
        sendto(datagram, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&target), length);
    const int error = sent == 0 ? 0 : errno;
    close(datagram);
    return error;
}

// The kernel announces the entry once the neighbour has answered; the wait ends with it.
std::optional<TMacAddress> AwaitResolution(TRouteSocket& kernel, TNeighbourEvents& events,
                                           unsigned device, const THostAddress& address) {
    const TClock::time_point deadline = TClock::now() + kNeighbourResolveTimeout;
    std::optional<TMacAddress> mac;
    const TMessageHandler watch = KeepUsableEntry(mac, device, address);
    for (;;) {
        switch (events.Next(deadline, watch)) {
            case TNeighbourEvents::TWait::Received:
                break;
            case TNeighbourEvents::TWait::Lost:
                // The announcement may be among the lost ones: the table tells.
                mac = FindNeighbour(kernel, device, address);
                break;
            case TNeighbourEvents::TWait::TimeUp:
                return std::nullopt;
        }
        if (mac) {
            return mac;
        }
    }
}

// The lookup with the kernel's sockets; `provoked` gets the error of the datagram that asks for
// resolution, when one was sent and failed, and `link` the device of the neighbour's link.
std::optional<TMacAddress> Resolve(TRouteSocket& kernel, std::optional<TNeighbourEvents>& events,
                                   const THostAddress& address, int& provoked,
                                   std::uint32_t& link) {
    if (!kernel.IsOpen()) {
        return std::nullopt;
    }
    const std::optional<unsigned> device = DirectDevice(kernel, address);
    if (!device || !ResolvesNeighbours(kernel, *device)) {
        return std::nullopt;
    }
    link = *device;
    if (auto known = FindNeighbour(kernel, *device, address)) {
        return known;
    }
    // Listening before the datagram leaves, so that the announcement cannot come first; the
    // second look finds an entry resolved between the first one and the start of listening.
    events.emplace();
    if (!events->IsOpen()) {
        return std::nullopt;
    }
    if (auto known = FindNeighbour(kernel, *device, address)) {
        return known;
    }
    provoked = ProvokeResolution(address, *device);
    if (provoked != 0) {
        return std::nullopt;
    }
    return AwaitResolution(kernel, *events, *device, address);
}

}  // namespace

TNeighbourLookup ResolveNeighbour(const THostAddress& address) {
    TRouteSocket kernel;
    std::optional<TNeighbourEvents> events;
    int provoked = 0;
    std::uint32_t link = 0;
    TNeighbourLookup lookup{Resolve(kernel, events, address, provoked, link), {}};
    if (lookup.Mac) {
        lookup.Interface = link;
    }
    for (const int error : {kernel.Failure(), events ? events->Failure() : 0, provoked}) {
        if (error != 0 && !lookup.Mac && lookup.Failure.empty()) {
            lookup.Failure = std::generic_category().message(error);
        }
    }
    return lookup;
}
