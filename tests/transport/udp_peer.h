#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A plain OS datagram socket on a loopback address (127.0.0.1 or ::1), the far end of the
// endpoint in the tests. Sends only to loopback.
class TUdpPeer {
  public:
    explicit TUdpPeer(int family = AF_INET, std::uint16_t port = 0) : FFamily(family) {
        FHandle = ::socket(family, SOCK_DGRAM, 0);
        Check(FHandle, "socket");
        sockaddr_storage address = Loopback(port);
        Check(::bind(FHandle, reinterpret_cast<sockaddr*>(&address), Length()), "bind");
        socklen_t length = sizeof address;
        Check(::getsockname(FHandle, reinterpret_cast<sockaddr*>(&address), &length),
              "getsockname");
        FPort = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                        : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    }
    ~TUdpPeer() { ::close(FHandle); }
    TUdpPeer(const TUdpPeer&) = delete;
    TUdpPeer& operator=(const TUdpPeer&) = delete;

    std::uint16_t Port() const { return FPort; }

    void SendTo(std::uint16_t port, const std::vector<std::uint8_t>& data) const {
        sockaddr_storage address = Loopback(port);
        const ssize_t sent = ::sendto(FHandle, data.data(), data.size(), 0,
                                      reinterpret_cast<sockaddr*>(&address), Length());
        Check(static_cast<int>(sent), "sendto");
    }

    // One datagram and its sender's port, or nothing within timeoutMs.
    std::optional<std::vector<std::uint8_t>> Receive(int timeoutMs,
                                                     std::uint16_t* senderPort = nullptr) const {
        pollfd wait{FHandle, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) != 1) {
            return std::nullopt;
        }
        std::vector<std::uint8_t> data(65536);
        sockaddr_storage sender{};
        socklen_t length = sizeof sender;
        const ssize_t count = ::recvfrom(FHandle, data.data(), data.size(), 0,
                                         reinterpret_cast<sockaddr*>(&sender), &length);
        Check(static_cast<int>(count), "recvfrom");
        data.resize(static_cast<std::size_t>(count));
        if (senderPort != nullptr) {
            *senderPort = ntohs(sender.ss_family == AF_INET
                                    ? reinterpret_cast<sockaddr_in&>(sender).sin_port
                                    : reinterpret_cast<sockaddr_in6&>(sender).sin6_port);
        }
        return data;
    }

  private:
    sockaddr_storage Loopback(std::uint16_t port) const {
        sockaddr_storage address{};
        if (FFamily == AF_INET) {
            auto& in = reinterpret_cast<sockaddr_in&>(address);
            in.sin_family = AF_INET;
            in.sin_port = htons(port);
            in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        } else {
            auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
            in6.sin6_family = AF_INET6;
            in6.sin6_port = htons(port);
            in6.sin6_addr = in6addr_loopback;
        }
        return address;
    }
    socklen_t Length() const {
        return FFamily == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    }
    static void Check(int result, const char* what) {
        if (result < 0) {
            throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
        }
    }

    int FFamily;
    int FHandle = -1;
    std::uint16_t FPort = 0;
};
