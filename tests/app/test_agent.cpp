/*
 * A UDP socket bound to a given IPv4 address, used by tests as an agent or peer: sends go to a
 * loopback port and Receive waits with poll for one datagram. Failing system calls throw
 * runtime_error carrying the errno text.
 */
#include "tests/app/test_agent.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

// Larger than any UDP payload, so a received datagram is never truncated.
constexpr std::size_t kLargestDatagram = 65536;

void Check(long result, const char* call) {
    if (result < 0) {
        throw std::runtime_error(std::string(call) + ": " + std::strerror(errno));
    }
}

sockaddr_in Address(const char* ip, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, ip, &address.sin_addr) != 1) {
        throw std::runtime_error(std::string("not an IPv4 address: ") + ip);
    }
    return address;
}

}  // namespace

TTestAgent::TTestAgent(const char* address, std::uint16_t port) {
    FHandle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    Check(FHandle, "socket");
    sockaddr_in local = Address(address, port);
    // Port 0 lets the system pick one; getsockname then reads the port actually bound into FPort.
    Check(::bind(FHandle, reinterpret_cast<sockaddr*>(&local), sizeof local), "bind");
    socklen_t length = sizeof local;
    Check(::getsockname(FHandle, reinterpret_cast<sockaddr*>(&local), &length), "getsockname");
    FPort = ntohs(local.sin_port);
}

TTestAgent::~TTestAgent() {
    ::close(FHandle);
}

void TTestAgent::SendTo(std::uint16_t port, const std::string& octets) const {
    const sockaddr_in peer = Address("127.0.0.1", port);
    Check(::sendto(FHandle, octets.data(), octets.size(), 0,
                   reinterpret_cast<const sockaddr*>(&peer), sizeof peer),
          "sendto");
}

std::optional<TTestAgent::TDatagram> TTestAgent::Receive(int timeoutMs) const {
    pollfd wait{FHandle, POLLIN, 0};
    // A timeout and a poll error both give none.
    if (::poll(&wait, 1, timeoutMs) != 1) {
        return std::nullopt;
    }
    std::string octets(kLargestDatagram, '\0');
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const ssize_t count = ::recvfrom(FHandle, octets.data(), octets.size(), 0,
                                     reinterpret_cast<sockaddr*>(&sender), &length);
    Check(count, "recvfrom");
    // The buffer is cut down to the received length, and the sender's port is returned so a reply
    // can go back with SendTo.
    octets.resize(static_cast<std::size_t>(count));
    return TDatagram{octets, ntohs(sender.sin_port)};
}
