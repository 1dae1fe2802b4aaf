#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/transport/socket_test_support.h"
#include "transport/id_exception.h"
#include "transport/socket_handle.h"

namespace {

// Only bounds a test whose wake-up is broken; never a measure of speed.
constexpr auto kHangLimit = std::chrono::seconds(60);

// Joins `thread`, aborting the test program when it has not finished within kHangLimit.
void JoinOrAbort(std::thread& thread, std::atomic<bool>& finished) {
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    while (!finished.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!finished.load()) {
        ADD_FAILURE() << "thread still blocked";
        std::abort();
    }
    thread.join();
}

// The failure of a wait that meets its socket closed: the set is empty (10022) once the close
// has taken the socket out. On Windows the close itself is what wakes a wait, so a wait that
// copied the set just before the close may also find the closed socket in it (10038).
void ExpectClosedWaitError(const EIdSocketError& e) {
#ifdef _WIN32
    EXPECT_TRUE(e.LastError() == 10022 || e.LastError() == 10038) << e.Message();
#else
    EXPECT_EQ(e.LastError(), 10022) << e.Message();
#endif
}

// What a listener does: wait, receive, record the sender; a failed wait ends it.
void Listen(TIdSocketHandle& binding, std::atomic<int>& received) {
    TIdBytes buffer;
    try {
        for (;;) {
            if (!binding.Select(1000)) {
                continue;
            }
            try {
                buffer.resize(8192);
                std::string ip;
                std::uint16_t port = 0;
                TIdIPVersion version = Id_IPv4;
                const int count = binding.RecvFrom(buffer, ip, port, version);
                buffer.resize(static_cast<std::size_t>(count));
                binding.SetPeer(ip, port, version);
                received.fetch_add(1);
            } catch (const EIdException&) {
                // a receive on a socket being closed; the next wait ends the loop
            }
        }
    } catch (const EIdSocketError& e) {
        ExpectClosedWaitError(e);
    }
    binding.CloseSocket();  // as a finishing listener does, racing the owner's close
}

TEST(SocketCloseTest, ClosingWakesAWaitWithoutLimit) {
    const TStackUsage usage;
    TIdSocketHandle binding;
    binding.SetIP("127.0.0.1");
    binding.AllocateSocket();
    binding.Bind();

    std::atomic<bool> finished{false};
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting.store(true);
        try {
            // Woken by the close (readable), or finding the set already empty (10022).
            binding.Select(-2);
        } catch (const EIdSocketError& e) {
            ExpectClosedWaitError(e);
        }
        finished.store(true);
    });
    while (!waiting.load()) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // most likely inside poll now
    binding.CloseSocket();
    JoinOrAbort(waiter, finished);
    EXPECT_FALSE(binding.HandleAllocated());
}

TEST(SocketCloseTest, OwnerClosesWhileTheListenerReceives) {
    const TStackUsage usage;
    const TLoopbackPeer peer;
    for (int round = 0; round < 20; ++round) {
        TIdSocketHandle binding;
        binding.SetIP("127.0.0.1");
        binding.AllocateSocket();
        binding.Bind();
        std::atomic<int> received{0};
        std::atomic<bool> finished{false};
        std::thread listener([&] {
            Listen(binding, received);
            finished.store(true);
        });
        for (int i = 0; i < round; ++i) {
            peer.SendTo(binding.Port(), {static_cast<std::uint8_t>(i)});
        }
        binding.CloseSocket();
        JoinOrAbort(listener, finished);
        EXPECT_FALSE(binding.HandleAllocated());
        EXPECT_EQ(binding.Handle(), Id_INVALID_SOCKET);
    }
}

}  // namespace
