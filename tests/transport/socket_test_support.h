#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/transport/raw_socket.h"
#include "transport/id_stack.h"
#include "transport/id_stack_usage.h"

// Holds a usage of the shared stack, as a transport component does.
using TStackUsage = TIdStackUsage;

// Runs `action` and checks that it raises exactly an `E` (or a descendant) with `message`.
template <typename E, typename F>
void ExpectRaises(F&& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.Message(), message);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception " << typeid(e).name() << ": " << e.what();
    }
}

// A plain IPv4 datagram socket on 127.0.0.1, independent of the code under test.
class TLoopbackPeer {
  public:
    TLoopbackPeer() : FHandle(RawSocket(AF_INET)) {
        sockaddr_in address = Address(0);
        EXPECT_EQ(::bind(FHandle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
            << RawErrorText();
        socklen_t length = sizeof address;
        ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
    }
    ~TLoopbackPeer() { RawClose(FHandle); }
    TLoopbackPeer(const TLoopbackPeer&) = delete;
    TLoopbackPeer& operator=(const TLoopbackPeer&) = delete;

    std::uint16_t Port() const { return FPort; }

    void SendTo(std::uint16_t port, const std::vector<std::uint8_t>& octets) const {
        const sockaddr_in address = Address(port);
        ASSERT_EQ(::sendto(FHandle, reinterpret_cast<const char*>(octets.data()),
                           static_cast<int>(octets.size()), 0,
                           reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  static_cast<int>(octets.size()))
            << RawErrorText();
    }

    // Blocks until a datagram arrives; returns its octets (at most 65536).
    std::vector<std::uint8_t> Receive() const {
        std::vector<std::uint8_t> octets(65536);
        const auto count = ::recv(FHandle, reinterpret_cast<char*>(octets.data()),
                                  static_cast<int>(octets.size()), 0);
        EXPECT_GE(count, 0) << RawErrorText();
        octets.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
        return octets;
    }

  private:
    static sockaddr_in Address(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    TRawSocket FHandle;
    std::uint16_t FPort = 0;
};
