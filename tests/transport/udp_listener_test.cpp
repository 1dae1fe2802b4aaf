#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "tests/transport/system_thread.h"
#include "tests/transport/udp_peer.h"
#include "tests/transport/window_loop.h"
#include "transport/handover.h"
#include "transport/id_exception.h"
#include "transport/socket_handle.h"
#include "transport/udp_listener_thread.h"
#include "transport/udp_server.h"

namespace {

const std::string kMessageTooLong = "Erreur de socket n° 10040\r\nMessage trop long.";

TIdBytes Pattern(std::size_t size) {
    TIdBytes data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    return data;
}

// One endpoint listening on 127.0.0.1 and a loopback peer. Events are logged in arrival order;
// handlers run on the window thread, which the test drives with its loop, unless ThreadedEvent.
class UdpListener : public testing::Test {
  protected:
    UdpListener() {
        server.SetName("IdUDPServer");
        server.Bindings().Add()->SetIP("127.0.0.1");
        server.OnUDPRead = [this](TIdUDPListenerThread&, const TIdBytes& data,
                                  TIdSocketHandle& binding) {
            Log("read " + std::to_string(data.size()) + " from " + binding.PeerIP() + ":" +
                std::to_string(binding.PeerPort()));
            received.push_back(data);
        };
        server.OnUDPException = [this](TIdUDPListenerThread&, TIdSocketHandle&,
                                       const std::string& message, const std::type_info& type) {
            Log("exception " +
                std::string(type == typeid(EIdSocketError) ? "EIdSocketError "
                            : type == typeid(EIdException) ? "EIdException "
                                                           : "other ") +
                message);
        };
    }

    std::uint16_t Activate() {
        server.SetActive(true);
        return server.Binding()->Port();
    }
    void Log(const std::string& event) {
        std::lock_guard lock(logLock);
        log.push_back(event);
        logged.notify_all();
    }
    // Runs the window loop until `count` events are logged.
    bool RunUntilLogged(std::size_t count) {
        return loop.RunUntil([&] {
            std::lock_guard lock(logLock);
            return log.size() >= count;
        });
    }
    std::string From() const { return " from 127.0.0.1:" + std::to_string(peer.Port()); }

    TTestWindowLoop loop;
    std::mutex logLock;
    std::condition_variable logged;
    std::vector<std::string> log;
    std::vector<TIdBytes> received;
    TUdpPeer peer;
    TIdUDPServer server;
};

TEST_F(UdpListener, ZeroOctetDatagramIsDeliveredWithItsSender) {
    peer.SendTo(Activate(), {});
    ASSERT_TRUE(RunUntilLogged(1));
    EXPECT_EQ(log, std::vector<std::string>{"read 0" + From()});
}

// The default capacity is pinned here: a datagram of exactly that size arrives whole, one octet
// more is lost and reported, and the listener goes on.
TEST_F(UdpListener, DatagramsAtTheBufferLimit) {
    EXPECT_EQ(kUDPDefaultBufferSize, 8192);
    EXPECT_EQ(server.BufferSize(), kUDPDefaultBufferSize);
    const std::uint16_t port = Activate();
    peer.SendTo(port, Pattern(kUDPDefaultBufferSize));
    peer.SendTo(port, Pattern(kUDPDefaultBufferSize + 1));
    peer.SendTo(port, {0x2A});
    ASSERT_TRUE(RunUntilLogged(3));
    EXPECT_EQ(log, (std::vector<std::string>{"read 8192" + From(),
                                             "exception EIdSocketError " + kMessageTooLong,
                                             "read 1" + From()}));
    EXPECT_EQ(received[0], Pattern(kUDPDefaultBufferSize));
}

// BufferSize is read before every receive.
TEST_F(UdpListener, BufferSizeChangeAppliesToTheNextDatagram) {
    const std::uint16_t port = Activate();
    server.SetBufferSize(4);
    peer.SendTo(port, Pattern(5));
    peer.SendTo(port, Pattern(4));
    ASSERT_TRUE(RunUntilLogged(2));
    server.SetBufferSize(-1);  // no room at all: reported as too long, not a failed allocation
    peer.SendTo(port, Pattern(1));
    ASSERT_TRUE(RunUntilLogged(3));
    EXPECT_EQ(log, (std::vector<std::string>{"exception EIdSocketError " + kMessageTooLong,
                                             "read 4" + From(),
                                             "exception EIdSocketError " + kMessageTooLong}));
}

TEST_F(UdpListener, HandlerThatRaisesIsReportedAndTheNextDatagramArrives) {
    auto read = server.OnUDPRead;
    server.OnUDPRead = [&](TIdUDPListenerThread& thread, const TIdBytes& data,
                           TIdSocketHandle& binding) {
        read(thread, data, binding);
        if (data.size() == 1) {
            throw EIdException("réponse refusée");
        }
    };
    const std::uint16_t port = Activate();
    peer.SendTo(port, {1});
    peer.SendTo(port, {1, 2});
    ASSERT_TRUE(RunUntilLogged(3));
    EXPECT_EQ(log,
              (std::vector<std::string>{"read 1" + From(), "exception EIdException réponse refusée",
                                        "read 2" + From()}));
}

TEST_F(UdpListener, DatagramsAreHandledInArrivalOrder) {
    const std::uint16_t port = Activate();
    for (std::uint8_t i = 1; i <= 5; ++i) {
        peer.SendTo(port, Pattern(i));
    }
    ASSERT_TRUE(RunUntilLogged(5));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(received[i], Pattern(i + 1));
    }
}

// The window thread never runs the queue here: the handlers must run on the listener.
TEST_F(UdpListener, ThreadedEventRunsHandlersOnTheListener) {
    server.OnUDPRead = [&](TIdUDPListenerThread& thread, const TIdBytes&, TIdSocketHandle&) {
        Log(std::string(IsWindowThread() ? "window" : "listener") + " read " + thread.Name() +
            " / " + SystemThreadName() + " / " + std::to_string(thread.AcceptWait()));
    };
    server.OnUDPException = [&](TIdUDPListenerThread&, TIdSocketHandle&, const std::string&,
                                const std::type_info&) {
        Log(std::string(IsWindowThread() ? "window" : "listener") + " exception");
    };
    server.SetThreadedEvent(true);
    const std::uint16_t port = Activate();
    peer.SendTo(port, {1});
    peer.SendTo(port, Pattern(kUDPDefaultBufferSize + 1));
    std::unique_lock lock(logLock);
    ASSERT_TRUE(logged.wait_for(lock, std::chrono::seconds(20), [&] { return log.size() >= 2; }));
    EXPECT_EQ(kListenerAcceptWaitMs, 1000);
#ifdef _WIN32
    const std::string osName = "IdUDPServer Listener #1";
#else
    const std::string osName = "IdUDPServer Lis";  // Linux keeps 15 octets
#endif
    EXPECT_EQ(log, (std::vector<std::string>{
                       "listener read IdUDPServer Listener #1 / " + osName + " / 1000",
                       "listener exception"}));
}

// OnUDPException that raises is caught by nothing in the step: the listener ends, closing its
// socket, and the endpoint reads inactive from then on.
TEST_F(UdpListener, ExceptionHandlerThatRaisesEndsTheListener) {
    TIdUDPListenerThread* listener = nullptr;
    server.OnUDPException = [&](TIdUDPListenerThread& thread, TIdSocketHandle&, const std::string&,
                                const std::type_info&) {
        listener = &thread;
        throw EIdException("trop, c'est trop");
    };
    peer.SendTo(Activate(), Pattern(kUDPDefaultBufferSize + 1));
    ASSERT_TRUE(loop.RunUntil([&] { return listener != nullptr && listener->Finished(); }));
    EXPECT_EQ(listener->TerminatingException(), "trop, c'est trop");
    EXPECT_EQ(*listener->TerminatingExceptionClass(), typeid(EIdException));
    EXPECT_FALSE(server.Binding()->HandleAllocated());
    EXPECT_FALSE(server.Active());
}

// Deactivation stops a listener whose datagram waits in a hand-over: the window thread's wait
// runs the handler, and the stop completes.
TEST_F(UdpListener, DeactivationRunsAHandOverAlreadyQueued) {
    peer.SendTo(Activate(), {7});
    ASSERT_TRUE(loop.WaitForWakes(1));
    server.SetActive(false);
    EXPECT_EQ(log, std::vector<std::string>{"read 1" + From()});
    EXPECT_FALSE(server.Active());
}

}  // namespace
