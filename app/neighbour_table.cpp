/*
 * Finds the MAC address of an IPv4 neighbour by asking the Linux kernel over route netlink through
 * libmnl: which device reaches the address directly, whether that device resolves with ARP, and
 * whether its neighbour table holds a usable entry. When none is there, an empty UDP datagram
 * makes the kernel send the ARP request, and the table is polled until a timeout. One TRouteSocket
 * carries every request in turn, each built in the buffer that then receives its answers.
 * Addresses stay in network byte order throughout.
 */
#include "app/neighbour_table.h"

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Large enough for one part of a dump; the kernel sizes its parts after the reader's buffer.
constexpr std::size_t kReceiveBufferSize = 32768;
// States whose link address can be used; entries in any other state, such as incomplete or failed,
// are skipped.
constexpr std::uint16_t kUsableStates =
    NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

using TMessageHandler = std::function<void(const nlmsghdr&)>;

// One request-and-answers conversation with the kernel's routing tables.
class TRouteSocket {
  public:
    // MNL_SOCKET_AUTOPID lets the kernel pick the port id; a failed open or bind leaves socket_
    // null, which IsOpen reports, so callers check it before Run.
    TRouteSocket() : socket_(mnl_socket_open(NETLINK_ROUTE)), buffer_(kReceiveBufferSize) {
        if (socket_ != nullptr && mnl_socket_bind(socket_, 0, MNL_SOCKET_AUTOPID) < 0) {
            mnl_socket_close(socket_);
            socket_ = nullptr;
        }
    }
    ~TRouteSocket() {
        if (socket_ != nullptr) {
            mnl_socket_close(socket_);
        }
    }
    TRouteSocket(const TRouteSocket&) = delete;
    TRouteSocket& operator=(const TRouteSocket&) = delete;

    bool IsOpen() const { return socket_ != nullptr; }

    // Starts a request in the buffer; the caller adds its header and attributes.
    nlmsghdr* NewRequest(std::uint16_t type, std::uint16_t flags) {
        // The header goes at the buffer's start, over the answers to the previous request, so a
        // request is built only after the previous Run has returned.
        nlmsghdr* request = mnl_nlmsg_put_header(buffer_.data());
        request->nlmsg_type = type;
        // NLM_F_ACK makes the kernel end even a single-message answer with an acknowledgement,
        // which mnl_cb_run reports as MNL_CB_STOP.
        request->nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | NLM_F_ACK | flags);
        // Sequence numbers rise by one per request, so mnl_cb_run's sequence check rejects late
        // answers to an earlier one.
        request->nlmsg_seq = ++sequence_;
        return request;
    }

    // Sends the request and hands every answer to `handler`; false when the kernel refused it.
    bool Run(const nlmsghdr* request, const TMessageHandler& handler) {
        // Read before receiving, which overwrites the request in the shared buffer.
        const unsigned sequence = request->nlmsg_seq;
        if (mnl_socket_sendto(socket_, request, request->nlmsg_len) < 0) {
            return false;
        }
        const unsigned portId = mnl_socket_get_portid(socket_);
        // A dump may arrive over several reads; each read's messages go through mnl_cb_run until
        // it reports the end.
        for (;;) {
            const ssize_t received = mnl_socket_recvfrom(socket_, buffer_.data(), buffer_.size());
            // Zero or an error counts as a refusal, whatever the handler has already seen.
            if (received <= 0) {
                return false;
            }
            const int state =
                mnl_cb_run(buffer_.data(), static_cast<std::size_t>(received), sequence, portId,
                           &Dispatch, const_cast<TMessageHandler*>(&handler));
            // MNL_CB_STOP (done or acknowledgement) is success, MNL_CB_ERROR (a kernel error or a
            // bad message) failure, and MNL_CB_OK means more to read.
            if (state <= MNL_CB_STOP) {
                return state == MNL_CB_STOP;
            }
        }
    }

  private:
    // Bridges libmnl's C callback to the std::function and always returns MNL_CB_OK, so every
    // message of the answer reaches the handler.
    static int Dispatch(const nlmsghdr* message, void* handler) {
        (*static_cast<const TMessageHandler*>(handler))(*message);
        return MNL_CB_OK;
    }

    mnl_socket* socket_;
    std::vector<char> buffer_;
    unsigned sequence_ = 0;
};

// Walks the attributes after the fixed header of type Header; the lambda captures nothing so that
// it converts to libmnl's function pointer, and reaches visit through the data pointer.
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

// Checked before mnl_attr_get_u32, which reads four bytes whatever the payload's length.
bool HoldsU32(const nlattr& attribute) {
    return mnl_attr_get_payload_len(&attribute) == sizeof(std::uint32_t);
}

// The device through which the address is reached directly, without a gateway.
std::optional<unsigned> DirectDevice(TRouteSocket& kernel, std::uint32_t address) {
    nlmsghdr* request = kernel.NewRequest(RTM_GETROUTE, 0);
    auto* route = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(request, sizeof(rtmsg)));
    route->rtm_family = AF_INET;
    // A prefix of 32 asks for the route to this one host, as the kernel would use it.
    route->rtm_dst_len = 32;
    mnl_attr_put_u32(request, RTA_DST, address);

    std::optional<unsigned> device;
    bool viaGateway = false;
    const bool answered = kernel.Run(request, [&](const nlmsghdr& message) {
        const auto* found = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(&message));
        // Only a unicast route names a device that reaches the host; local, broadcast or
        // unreachable routes give none.
        if (message.nlmsg_type != RTM_NEWROUTE || found->rtm_type != RTN_UNICAST) {
            return;
        }
        ForEachAttribute<rtmsg>(message, [&](const nlattr& attribute) {
            const auto type = mnl_attr_get_type(&attribute);
            // Behind a gateway the neighbour table would hold the router's address, not the
            // agent's, so the lookup gives up.
            if (type == RTA_GATEWAY || type == RTA_VIA) {
                viaGateway = true;
            } else if (type == RTA_OIF && HoldsU32(attribute)) {
                device = mnl_attr_get_u32(&attribute);
            }
        });
    });
    // A route with no output device leaves device empty, which gives nullopt as well.
    if (!answered || viaGateway) {
        return std::nullopt;
    }
    return device;
}

// True when the device resolves addresses with ARP: a 6-octet hardware address, not loopback,
// not marked NOARP (tunnels and the like).
bool ResolvesWithArp(TRouteSocket& kernel, unsigned device) {
    // Asks for the one link with this index; link data belongs to no address family.
    nlmsghdr* request = kernel.NewRequest(RTM_GETLINK, 0);
    auto* link = static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(request, sizeof(ifinfomsg)));
    link->ifi_family = AF_UNSPEC;
    link->ifi_index = static_cast<int>(device);

    bool arp = false;
    const bool answered = kernel.Run(request, [&](const nlmsghdr& message) {
        const auto* found = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(&message));
        // Loopback and NOARP devices have no ARP neighbours, so their answer leaves arp false.
        if (message.nlmsg_type != RTM_NEWLINK || (found->ifi_flags & (IFF_LOOPBACK | IFF_NOARP))) {
            return;
        }
        ForEachAttribute<ifinfomsg>(message, [&](const nlattr& attribute) {
            // Only a 6-byte hardware address counts; a device with none or a longer one is not
            // resolved.
            if (mnl_attr_get_type(&attribute) == IFLA_ADDRESS &&
                mnl_attr_get_payload_len(&attribute) == sizeof(TMacAddress)) {
                arp = true;
            }
        });
    });
    // A refused request gives false even when the flag was set.
    return answered && arp;
}

// A usable entry of the device's neighbour table for the address.
std::optional<TMacAddress> FindNeighbour(TRouteSocket& kernel, unsigned device,
                                         std::uint32_t address) {
    // The whole IPv4 table comes back and is filtered here by device, state and address.
    nlmsghdr* request = kernel.NewRequest(RTM_GETNEIGH, NLM_F_DUMP);
    auto* filter = static_cast<ndmsg*>(mnl_nlmsg_put_extra_header(request, sizeof(ndmsg)));
    filter->ndm_family = AF_INET;

    std::optional<TMacAddress> mac;
    const bool answered = kernel.Run(request, [&](const nlmsghdr& message) {
        const auto* entry = static_cast<const ndmsg*>(mnl_nlmsg_get_payload(&message));
        if (message.nlmsg_type != RTM_NEWNEIGH || entry->ndm_family != AF_INET ||
            entry->ndm_ifindex != static_cast<int>(device) ||
            (entry->ndm_state & kUsableStates) == 0) {
            return;
        }
        bool sameAddress = false;
        std::optional<TMacAddress> lladdr;
        ForEachAttribute<ndmsg>(message, [&](const nlattr& attribute) {
            const auto type = mnl_attr_get_type(&attribute);
            // Both sides are in network byte order, as the attribute and the caller give them.
            if (type == NDA_DST && HoldsU32(attribute)) {
                sameAddress = mnl_attr_get_u32(&attribute) == address;
            } else if (type == NDA_LLADDR &&
                       mnl_attr_get_payload_len(&attribute) == sizeof(TMacAddress)) {
                // Copied only when the payload is exactly the size of TMacAddress.
                lladdr.emplace();
                std::memcpy(lladdr->data(), mnl_attr_get_payload(&attribute), lladdr->size());
            }
        });
        // An entry for the address without a link address is skipped.
        if (sameAddress && lladdr) {
            mac = lladdr;
        }
    });
    // A failed dump discards any match, so a half-read table never answers.
    return answered ? mac : std::nullopt;
}

// Sending to a neighbour that is not in the table makes the kernel send the ARP request, which
// an unprivileged program cannot do itself.
bool ProvokeResolution(std::uint32_t address) {
    // A throwaway UDP socket; the kernel picks its source, and CLOEXEC keeps it from child
    // processes.
    const int datagram = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (datagram < 0) {
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    // The datagram is empty; only the kernel's need to resolve the next hop matters, not its
    // delivery.
    target.sin_port = htons(kDiscardPort);
    target.sin_addr.s_addr = address;
    const ssize_t sent =
        sendto(datagram, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    close(datagram);
    // sendto returns the bytes sent, 0 for an empty datagram, and -1 on error.
    return sent == 0;
}

}  // namespace

// Each call opens its own netlink socket, so calls share no buffer or sequence numbers.
std::optional<TMacAddress> ResolveNeighbour(std::uint32_t address) {
    TRouteSocket kernel;
    if (!kernel.IsOpen()) {
        return std::nullopt;
    }
    const std::optional<unsigned> device = DirectDevice(kernel, address);
    // Gives up before touching the neighbour table when there is no direct device or it has no
    // ARP.
    if (!device || !ResolvesWithArp(kernel, *device)) {
        return std::nullopt;
    }
    // An entry already known answers at once, with nothing sent.
    if (auto known = FindNeighbour(kernel, *device, address)) {
        return known;
    }
    if (!ProvokeResolution(address)) {
        return std::nullopt;
    }
    // Each poll dumps the table again on the same socket; a timeout of, say, ten intervals allows
    // about ten dumps.
    const auto deadline = std::chrono::steady_clock::now() + kNeighbourResolveTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Sleeping first gives the kernel time to send the ARP request and get its reply before
        // each dump; the last dump may come just after the deadline.
        std::this_thread::sleep_for(kNeighbourPollInterval);
        if (auto resolved = FindNeighbour(kernel, *device, address)) {
            return resolved;
        }
    }
    // No usable entry by the deadline gives nullopt, as for an unreachable host.
    return std::nullopt;
}
