#include "tests/winapp/loopback_agent.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace {

// The error code is read here, right after the failing call, so that no later socket call can
// replace it; the message reads "bind failed: " followed by that code.
[[noreturn]] void Fail(const char* call) {
    throw std::runtime_error(std::string(call) + " failed: " + std::to_string(::WSAGetLastError()));
}

// The port is put in network order here; port 0 asks the system to choose a free one when binding.
sockaddr_in LoopbackAddress(const char* address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = ::htons(port);
    ::inet_pton(AF_INET, address, &endpoint.sin_addr);
    return endpoint;
}

}  // namespace

TLoopbackAgent::TLoopbackAgent(const char* address, std::uint16_t port) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    FSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (FSocket == INVALID_SOCKET) {
        Fail("socket");
    }
    const sockaddr_in local = LoopbackAddress(address, port);
    if (::bind(FSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::closesocket(FSocket);
        Fail("bind");
    }
}

TLoopbackAgent::~TLoopbackAgent() {
    ::closesocket(FSocket);
    ::WSACleanup();
}

void TLoopbackAgent::SendTo(std::uint16_t port, const std::string& octets) const {
    const sockaddr_in window = LoopbackAddress("127.0.0.1", port);
    if (::sendto(FSocket, octets.data(), static_cast<int>(octets.size()), 0,
                 reinterpret_cast<const sockaddr*>(&window), sizeof window) < 0) {
        Fail("sendto");
    }
}

std::optional<TLoopbackAgent::TDatagram> TLoopbackAgent::Receive(int timeoutMs) const {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(FSocket, &readable);
    // The milliseconds are split into seconds and microseconds: 1500 gives 1 s and 500000 µs, and
    // 0 makes select only poll.
    timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores select's first argument; any result but 1 (0 for a timeout, negative for an
    // error) counts as no datagram.
    if (::select(0, &readable, nullptr, nullptr, &wait) != 1) {
        return std::nullopt;
    }
    char buffer[8192];
    sockaddr_in sender{};
    int senderSize = sizeof sender;
    const int size = ::recvfrom(FSocket, buffer, sizeof buffer, 0,
                                reinterpret_cast<sockaddr*>(&sender), &senderSize);
    if (size < 0) {
        Fail("recvfrom");
    }
    // The sender's port is turned back into host order so that tests can compare it with an
    // endpoint's Port().
    return TDatagram{std::string(buffer, static_cast<std::size_t>(size)), ::ntohs(sender.sin_port)};
}
