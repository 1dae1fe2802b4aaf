// Stopping and starting an endpoint again: the order of the stop, stops asked from inside a
// handler, a second activation, and failures on the way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/transport/endpoint_test_support.h"
#include "tests/transport/system_thread.h"
#include "tests/transport/udp_peer.h"
#include "tests/transport/window_loop.h"
#include "transport/socket_handle.h"
#include "transport/udp_server.h"

namespace {

// Listeners of endpoints named kEndpointName still running in this process: a listener that
// frees itself is gone from here once it has ended. Other threads (a sanitizer's) do not count.
constexpr char kEndpointName[] = "StopTest";

std::size_t ListenerCount() {
    std::size_t count = 0;
    for (const std::string& name : ProcessThreadNames()) {
        // "StopTest Listener #1", which Linux keeps as "StopTest Listen".
        count += name.substr(0, name.find(' ')) == kEndpointName ? 1 : 0;
    }
    return count;
}

void AddLoopbackBindings(TIdUDPServer& server, int count) {
    server.SetName(kEndpointName);
    for (int i = 0; i < count; ++i) {
        server.Bindings().Add()->SetIP("127.0.0.1");
    }
}

class TEventLog {
  public:
    void Add(std::string event) {
        std::lock_guard lock(FLock);
        FEvents.push_back(std::move(event));
    }
    std::vector<std::string> Events() {
        std::lock_guard lock(FLock);
        return FEvents;
    }

  private:
    std::mutex FLock;
    std::vector<std::string> FEvents;
};

// A listener that writes down when it is told to stop and when its loop has ended.
class TRecordingListener : public TIdUDPListenerThread {
  public:
    TRecordingListener(TIdUDPServer& server, TIdSocketHandle& binding, TEventLog& log, int number)
        : TIdUDPListenerThread(server, binding), FLog(log), FNumber(std::to_string(number)) {}
    void Stop() override {
        FLog.Add("stop #" + FNumber);
        TIdUDPListenerThread::Stop();
    }

  protected:
    void RunStarting() override { FLog.Add("running"); }
    void RunFinished() override {
        TIdUDPListenerThread::RunFinished();
        FLog.Add("finished #" + FNumber);
    }

  private:
    TEventLog& FLog;
    std::string FNumber;
};

TEST(UdpServerStop, EachListenerFinishesBeforeTheNextIsStopped) {
    TTestWindowLoop loop;
    TEventLog log;
    TIdUDPServer server;
    AddLoopbackBindings(server, 2);
    int made = 0;
    server.SetThreadClass([&](TIdUDPServer& owner, TIdSocketHandle& binding) {
        return std::make_unique<TRecordingListener>(owner, binding, log, ++made);
    });
    server.SetActive(true);
    ASSERT_TRUE(loop.RunUntil([&] { return log.Events().size() == 2; }));  // both running
    server.SetActive(false);
    EXPECT_EQ(log.Events(), (std::vector<std::string>{"running", "running", "stop #1",
                                                      "finished #1", "stop #2", "finished #2"}));
}

struct TStopFromHandler {
    const char* Name;
    bool ThreadedEvent;
    bool Destroy;  // destroys the endpoint instead of deactivating it
};

class UdpServerStopFromHandler : public ::testing::TestWithParam<TStopFromHandler> {};

// A handler that stops its own endpoint: nothing hangs, the endpoint is inactive when the handler
// goes on, and every listener ends, the handler's own once the handler has returned.
TEST_P(UdpServerStopFromHandler, EveryListenerEnds) {
    TTestWindowLoop loop;
    auto server = std::make_unique<TIdUDPServer>();
    TIdUDPServer* endpoint = server.get();
    AddLoopbackBindings(*server, 2);
    server->SetThreadedEvent(GetParam().ThreadedEvent);
    std::atomic<bool> handled{false};
    bool activeAfterStop = true;
    server->OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes&, TIdSocketHandle&) {
        if (GetParam().Destroy) {
            server.reset();
        } else {
            endpoint->SetActive(false);
            activeAfterStop = endpoint->Active();
        }
        handled.store(true);
    };
    server->SetActive(true);
    SendToBinding(*server->Bindings()[1], {1});
    ASSERT_TRUE(loop.RunUntil([&] { return handled.load() && ListenerCount() == 0; }));
    if (GetParam().Destroy) {
        return;
    }
    EXPECT_FALSE(activeAfterStop);
    // And it can be started again.
    std::atomic<int> reads{0};
    server->OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes&, TIdSocketHandle&) { ++reads; };
    server->SetActive(true);
    SendToBinding(*server->Bindings()[0], {2});
    SendToBinding(*server->Bindings()[1], {3});
    EXPECT_TRUE(loop.RunUntil([&] { return reads.load() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UdpServerStopFromHandler,
    ::testing::Values(TStopFromHandler{"DeactivatedOnTheWindowThread", false, false},
                      TStopFromHandler{"DestroyedOnTheWindowThread", false, true},
                      TStopFromHandler{"DeactivatedOnTheListener", true, false},
                      TStopFromHandler{"DestroyedOnTheListener", true, true}),
    [](const testing::TestParamInfo<TStopFromHandler>& param) {
        return std::string(param.param.Name);
    });

// A second activation binds the same ports again and switches broadcast on for the new sockets.
TEST(UdpServerStop, SecondActivationGetsTheBroadcastOptionAgain) {
    TTestWindowLoop loop;
    TIdUDPServer server;
    AddLoopbackBindings(server, 2);
    server.SetBroadcastEnabled(true);
    server.SetActive(true);
    const std::uint16_t firstPort = server.Bindings()[0]->Port();
    server.SetActive(false);
    server.SetActive(true);
    ASSERT_TRUE(server.Active());
    EXPECT_EQ(server.Bindings()[0]->Port(), firstPort);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SocketOption(*server.Bindings()[i], SO_BROADCAST), 1) << "binding " << i;
    }
    server.SetBroadcastEnabled(true);  // unchanged: nothing to do
    EXPECT_EQ(SocketOption(*server.Bindings()[0], SO_BROADCAST), 1);
}

// Stops that race the listeners' receives, again and again, while datagrams pour in: a listener
// that was told to stop reports nothing.
TEST(UdpServerStop, StoppingWhileDatagramsArriveReportsNothing) {
    TTestWindowLoop loop;
    TIdUDPServer server;
    AddLoopbackBindings(server, 1);
    server.SetThreadedEvent(true);
    std::atomic<int> reads{0};
    std::atomic<int> reported{0};
    std::string firstReport;
    std::mutex reportLock;
    server.OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes&, TIdSocketHandle&) { ++reads; };
    server.OnUDPException = [&](TIdUDPListenerThread&, TIdSocketHandle&, const std::string& message,
                                const std::type_info&) {
        std::lock_guard lock(reportLock);
        if (reported++ == 0) {
            firstReport = message;
        }
    };
    server.SetActive(true);
    const std::uint16_t port = server.Bindings()[0]->Port();
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        const TUdpPeer peer;
        while (sending.load()) {
            peer.SendTo(port, {0x30});
        }
    });
    constexpr int kCycles = 200;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // Stops a listener that is busy receiving. Bounded by the clock, not by a count of
        // sleeps: Windows sleeps in whole milliseconds, and not at all for less.
        const int before = reads.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (reads.load() == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        server.SetActive(false);
        server.SetActive(true);
    }
    sending.store(false);
    sender.join();
    server.SetActive(false);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(reported.load(), 0) << firstReport;
}

// OnAfterBind raising: the caller gets the failure; every binding stays bound, no listener starts
// and the endpoint reads inactive.
TEST(UdpServerStop, AfterBindThatRaises) {
    TTestWindowLoop loop;
    TIdUDPServer server;
    AddLoopbackBindings(server, 2);
    server.OnAfterBind = [](TIdUDPServer&) { throw std::runtime_error("refusé"); };
    try {
        server.SetActive(true);
        ADD_FAILURE() << "activation succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "refusé");
    }
    EXPECT_FALSE(server.Active());
    EXPECT_TRUE(server.Bindings()[0]->HandleAllocated());
    EXPECT_TRUE(server.Bindings()[1]->HandleAllocated());
    EXPECT_NE(server.Bindings()[1]->Port(), 0);
    EXPECT_EQ(ListenerCount(), 0u);
}

}  // namespace
