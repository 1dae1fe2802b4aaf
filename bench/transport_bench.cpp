// Transport figures: how long deactivating an endpoint takes, and how many datagrams one listener
// hands over to the window thread per second. Loopback only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "transport/handover.h"
#include "transport/socket_handle.h"
#include "transport/udp_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDeactivationRuns = 20;
constexpr auto kThroughputDuration = std::chrono::seconds(2);
constexpr int kDatagramSize = 40;  // one discovery request
// The sender pauses while sent minus handled is 64 or more; at 40 octets each, that is at most
// 2,560 octets of payload waiting.
constexpr int kInFlightMax = 64;   // stays well inside the socket's receive buffer

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The window thread's side: runs the hand-over queue when woken and when idle.
class TWindowLoop {
  public:
    // The wake callback sets FWoken under FLock before notifying, so a wake between
    // CheckSynchronize and the wait is still seen through the wait's predicate.
    TWindowLoop() {
        SetWakeWindowThread([this](TThread*) {
            std::lock_guard lock(FLock);
            FWoken = true;
            FWake.notify_one();
        });
    }
    // Clears the callback because it captures `this` and must not be called after the loop is
    // destroyed.
    ~TWindowLoop() { SetWakeWindowThread({}); }

    // Runs the queue repeatedly while it reports work, otherwise waits at most 10 ms, so the queue
    // also runs when idle and the end time is checked at least that often.
    void RunFor(Clock::duration duration) {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            if (CheckSynchronize(0)) {
                continue;
            }
            std::unique_lock lock(FLock);
            FWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return FWoken; });
            // Reset after each wait, so the next wait needs a new wake.
            FWoken = false;
        }
    }

  private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FWoken = false;
};

// Each run builds a fresh server with an IPv4 and an IPv6 loopback binding, and only
// SetActive(false) is timed.
void DeactivationTime() {
    std::vector<double> times;
    for (int run = 0; run < kDeactivationRuns; ++run) {
        TIdUDPServer server;
        server.Bindings().Add()->SetIP("127.0.0.1");
        TIdSocketHandle* second = server.Bindings().Add();
        second->SetIPVersion(Id_IPv6);
        second->SetIP("::1");
        server.SetActive(true);
        // Let both listeners settle into their wait for readability.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = Clock::now();
        server.SetActive(false);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    // With 20 sorted times, index 10 is the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("deactivation, two bindings (%d runs): min %.3f ms, median %.3f ms, max %.3f ms\n",
                kDeactivationRuns, times.front(), times[times.size() / 2], times.back());
}

// Only datagrams counted by OnUDPRead during RunFor are reported; the count is read before the
// sender stops.
void HandOverThroughput() {
    TWindowLoop loop;
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    std::atomic<long> handled{0};
    server.OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes&, TIdSocketHandle&) {
        handled.fetch_add(1, std::memory_order_relaxed);
    };
    server.SetActive(true);

    std::atomic<bool> stop{false};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.Binding()->Port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::thread sender([&] {
        const int handle = ::socket(AF_INET, SOCK_DGRAM, 0);
        const std::vector<std::uint8_t> datagram(kDatagramSize, 0x30);
        long sent = 0;
        while (!stop.load()) {
            // For example, 100 sent and 36 handled gives 64 in flight, so the sender yields
            // instead of sending.
            if (sent - handled.load() >= kInFlightMax) {
                std::this_thread::yield();
                continue;
            }
            // Only a complete 40-octet send counts, so failed sends do not raise the in-flight
            // figure.
            if (::sendto(handle, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to) == kDatagramSize) {
                ++sent;
            }
        }
        ::close(handle);
    });

    const auto start = Clock::now();
    loop.RunFor(kThroughputDuration);
    const long count = handled.load();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The sender is stopped and joined before the server is deactivated.
    stop.store(true);
    sender.join();
    server.SetActive(false);
    std::printf("hand-over, one listener to the window thread: %ld datagrams in %.2f s, %.0f/s\n",
                count, seconds, static_cast<double>(count) / seconds);
}

}  // namespace

int main() {
    DeactivationTime();
    HandOverThroughput();
    return 0;
}
