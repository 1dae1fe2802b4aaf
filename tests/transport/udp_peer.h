/*
 * An IPv4 or IPv6 datagram socket bound to its family's loopback address, the remote side that
 * sends datagrams to the endpoint under test and receives from it. The constructor binds, with
 * port 0 leaving the choice to the OS, and reads back the port actually given. Sends and receives
 * use the loopback address of the same family, and any failed socket call throws
 * std::runtime_error with the OS error text.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/transport/raw_socket.h"

// A plain OS datagram socket on a loopback address (127.0.0.1 or ::1), the far end of the
// endpoint in the tests. Sends only to loopback.
class TUdpPeer {
  public:
    // Any family other than AF_INET is handled as IPv6 by Loopback, Length and the port readback.
    explicit TUdpPeer(int family = AF_INET, std::uint16_t port = 0) : FFamily(family) {
        FHandle = RawSocket(family);
        // RawSocket's failure value is turned into -1 so that Check throws.
        Check(FHandle == kNoRawSocket ? -1 : 0, "socket");
        sockaddr_storage address = Loopback(port);
        Check(::bind(FHandle, reinterpret_cast<sockaddr*>(&address), Length()), "bind");
        socklen_t length = sizeof address;
        // Reads back the bound address, which carries the port the OS chose when 0 was asked for.
        Check(::getsockname(FHandle, reinterpret_cast<sockaddr*>(&address), &length),
              "getsockname");
        FPort = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                        : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    }
    // Copying is deleted so each handle is closed by one object only.
    ~TUdpPeer() { RawClose(FHandle); }
    TUdpPeer(const TUdpPeer&) = delete;
    TUdpPeer& operator=(const TUdpPeer&) = delete;

    std::uint16_t Port() const { return FPort; }

    // An empty vector sends a zero-octet datagram.
    void SendTo(std::uint16_t port, const std::vector<std::uint8_t>& data) const {
        sockaddr_storage address = Loopback(port);
        const auto sent = ::sendto(FHandle, reinterpret_cast<const char*>(data.data()),
                                   static_cast<int>(data.size()), 0,
                                   reinterpret_cast<sockaddr*>(&address), Length());
        Check(static_cast<int>(sent), "sendto");
    }

    // One datagram and its sender's port, or nothing within timeoutMs.
    std::optional<std::vector<std::uint8_t>> Receive(int timeoutMs,
                                                     std::uint16_t* senderPort = nullptr) const {
        if (!RawWaitReadable(FHandle, timeoutMs)) {
            return std::nullopt;
        }
        // Bigger than any UDP payload, so no datagram is cut short.
        std::vector<std::uint8_t> data(65536);
        sockaddr_storage sender{};
        socklen_t length = sizeof sender;
        const auto count =
            ::recvfrom(FHandle, reinterpret_cast<char*>(data.data()), static_cast<int>(data.size()),
                       0, reinterpret_cast<sockaddr*>(&sender), &length);
        Check(static_cast<int>(count), "recvfrom");
        // Shrinks to the octets received; a zero-octet datagram gives an empty vector, not
        // nullopt.
        data.resize(static_cast<std::size_t>(count));
        if (senderPort != nullptr) {
            *senderPort = ntohs(sender.ss_family == AF_INET
                                    ? reinterpret_cast<sockaddr_in&>(sender).sin_port
                                    : reinterpret_cast<sockaddr_in6&>(sender).sin6_port);
        }
        return data;
    }

  private:
    // Zeroing first leaves every field not set below at zero; the port goes into network byte
    // order.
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
    // bind and sendto get the size of the family's own address structure, not that of
    // sockaddr_storage.
    socklen_t Length() const {
        return FFamily == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    }
    // Only negative results throw; zero and positive counts pass.
    static void Check(int result, const char* what) {
        if (result < 0) {
            throw std::runtime_error(std::string(what) + ": " + RawErrorText());
        }
    }

    int FFamily;
    TRawSocket FHandle;
    std::uint16_t FPort = 0;
};
