#include "transport/udp_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "tests/transport/endpoint_test_support.h"
#include "tests/transport/udp_peer.h"
#include "tests/transport/window_loop.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/socket_handle.h"
#include "transport/text_encoding.h"

namespace {

#ifdef _WIN32
// Windows grants the size asked and reports it as it is.
constexpr int kReceiveBufferReadBack = 1;

int SystemReceiveBufferCap() {
    return std::numeric_limits<int>::max();
}
#else
// Linux doubles the size it grants, for its own bookkeeping.
constexpr int kReceiveBufferReadBack = 2;

// The largest receive buffer an unprivileged socket may ask for (net.core.rmem_max).
int SystemReceiveBufferCap() {
    std::ifstream limit("/proc/sys/net/core/rmem_max");
    int octets = 0;
    limit >> octets;
    return octets;
}
#endif

// An endpoint stored as active with no bindings activates at the end of loading, with one
// listener per default binding, named after the endpoint.
TEST(UdpServer, StoredActiveEndpointActivatesAtEndOfLoading) {
    TTestWindowLoop loop;
    TIdUDPServer server;
    server.BeginLoading();
    server.SetName("IdUDPServer");
    server.SetActive(true);
    server.SetBroadcastEnabled(true);
    std::map<const TIdSocketHandle*, std::string> listenerOf;
    server.OnUDPRead = [&](TIdUDPListenerThread& thread, const TIdBytes&,
                           TIdSocketHandle& binding) { listenerOf[&binding] = thread.Name(); };
    EXPECT_TRUE(server.Active());
    EXPECT_EQ(server.Bindings().Count(), 0);

    server.EndLoading();
    EXPECT_TRUE(server.Active());
    const bool ipv6 = TIdStack::SharedStack()->SupportsIPv6();
    const TIdSocketHandles& bindings = server.Bindings();
    ASSERT_EQ(bindings.Count(), ipv6 ? 2 : 1);
    EXPECT_EQ(server.Binding(), bindings[0]);
    EXPECT_EQ(bindings[0]->IPVersion(), Id_IPv4);
    EXPECT_EQ(bindings[0]->IP(), "0.0.0.0");
    if (ipv6) {
        EXPECT_EQ(bindings[1]->IPVersion(), Id_IPv6);
        EXPECT_EQ(bindings[1]->IP(), "0:0:0:0:0:0:0:0");
    }
    // Sending last: a listener records each sender in its binding, IPVersion included.
    std::map<const TIdSocketHandle*, std::string> expected;
    for (int i = 0; i < bindings.Count(); ++i) {
        EXPECT_NE(bindings[i]->Port(), 0);
        EXPECT_EQ(SocketOption(*bindings[i], SO_BROADCAST), 1);
        SendToBinding(*bindings[i], {0x30});
        expected[bindings[i]] = "IdUDPServer Listener #" + std::to_string(i + 1);
    }
    ASSERT_TRUE(loop.RunUntil([&] { return listenerOf.size() == expected.size(); }));
    EXPECT_EQ(listenerOf, expected);
}

TEST(UdpServer, ActiveTrueOnActiveAndFalseOnInactiveDoNothing) {
    TIdUDPServer server;
    server.SetActive(false);
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(server.Bindings().Count(), 0);
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.SetActive(true);
    const std::uint16_t port = server.Binding()->Port();
    server.SetActive(true);
    EXPECT_EQ(server.Binding()->Port(), port);
    EXPECT_TRUE(server.Binding()->HandleAllocated());
}

// Deactivation with two listeners closes both sockets; the bindings keep their addresses.
TEST(UdpServer, DeactivationStopsEveryListener) {
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    TIdSocketHandle* second = server.Bindings().Add();
    second->SetIPVersion(Id_IPv6);
    second->SetIP("::1");
    server.SetActive(true);
    const std::uint16_t ports[] = {server.Bindings()[0]->Port(), second->Port()};
    server.SetActive(false);
    EXPECT_FALSE(server.Active());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(server.Bindings()[i]->HandleAllocated());
        EXPECT_EQ(server.Bindings()[i]->Port(), ports[i]);
    }
    EXPECT_EQ(server.Bindings()[0]->IP(), "127.0.0.1");
    EXPECT_EQ(second->IP(), "0:0:0:0:0:0:0:1");
}

// The stored value reaches every binding once active; setting the value the endpoint already has
// changes nothing, even where a binding's own value differs.
TEST(UdpServer, BroadcastSwitchFollowsTheEndpoint) {
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.SetBroadcastEnabled(true);
    EXPECT_FALSE(server.Bindings()[0]->BroadcastEnabled());

    server.SetActive(true);
    TIdSocketHandle& first = *server.Bindings()[0];
    TIdSocketHandle& second = *server.Bindings()[1];
    EXPECT_EQ(SocketOption(first, SO_BROADCAST), 1);
    EXPECT_EQ(SocketOption(second, SO_BROADCAST), 1);

    first.SetBroadcastEnabled(false);
    server.SetBroadcastEnabled(true);
    EXPECT_EQ(SocketOption(first, SO_BROADCAST), 0);
    server.SetBroadcastEnabled(false);
    EXPECT_EQ(SocketOption(second, SO_BROADCAST), 0);
    EXPECT_FALSE(second.BroadcastEnabled());
}

TEST(UdpServer, ReuseSocketIsCopiedIntoTheBindings) {
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.SetReuseSocket(rsTrue);
    server.SetActive(true);
    EXPECT_EQ(server.Binding()->ReuseSocket(), rsTrue);
    EXPECT_EQ(SocketOption(*server.Binding(), SO_REUSEADDR), 1);
}

// Each binding's socket is opened, shown to OnBeforeBind, then bound; OnAfterBind comes once,
// when all are bound.
TEST(UdpServer, BindHooksRunInOrder) {
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.Bindings().Add()->SetIP("127.0.0.1");
    std::vector<std::string> trace;
    server.OnBeforeBind = [&](TIdSocketHandle& binding) {
        trace.push_back("before bind, port " + std::to_string(binding.Port()) +
                        (binding.HandleAllocated() ? ", open" : ", closed"));
    };
    server.OnAfterBind = [&](TIdUDPServer& sender) {
        trace.push_back(
            std::string("after bind") +
            (&sender == &server && sender.Bindings()[1]->Port() != 0 ? ", all bound" : ""));
    };
    server.SetActive(true);
    EXPECT_EQ(trace,
              (std::vector<std::string>{"before bind, port 0, open", "before bind, port 0, open",
                                        "after bind, all bound"}));
}

struct TBindFailureCase {
    const char* cause;
    // Prepares the second binding so that opening or binding it fails.
    std::function<void(TIdUDPServer&, TIdSocketHandle& second, std::uint16_t takenPort)> prepare;
    const char* raised;  // "type: message"
};

void PrintTo(const TBindFailureCase& c, std::ostream* out) {
    *out << c.cause;
}

class UdpServerBindFailure : public testing::TestWithParam<TBindFailureCase> {};

// A failure on the second binding closes the first, starts no listener and leaves the endpoint
// inactive; the caller gets the failure unchanged.
TEST_P(UdpServerBindFailure, ClosesTheEarlierBindings) {
    TUdpPeer occupant;
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    TIdSocketHandle& second = *server.Bindings().Add();
    second.SetIP("127.0.0.1");
    GetParam().prepare(server, second, occupant.Port());
    bool afterBind = false;
    server.OnAfterBind = [&](TIdUDPServer&) { afterBind = true; };

    std::string message;
    std::string type;
    try {
        server.SetActive(true);
    } catch (const EIdCouldNotBindSocket& e) {
        type = "EIdCouldNotBindSocket";
        message = e.Message();
    } catch (const EIdException& e) {
        type = "EIdException";
        message = e.Message();
    }
    EXPECT_EQ(type + ": " + message, GetParam().raised);
    EXPECT_FALSE(server.Bindings()[0]->HandleAllocated());
    EXPECT_FALSE(server.Active());
    EXPECT_FALSE(afterBind);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UdpServerBindFailure,
    testing::Values(
        TBindFailureCase{"PortTaken",
                         [](TIdUDPServer&, TIdSocketHandle& second, std::uint16_t taken) {
                             second.SetPort(taken);
                         },
                         "EIdCouldNotBindSocket: Impossible de lier le socket.\r\nErreur de "
                         "socket n° 10048\r\nAdresse déjà utilisée."},
        TBindFailureCase{"BeforeBindRaises",
                         [](TIdUDPServer& server, TIdSocketHandle& second, std::uint16_t) {
                             server.OnBeforeBind = [&second](TIdSocketHandle& binding) {
                                 if (&binding == &second) {
                                     throw EIdException("refusée avant la liaison");
                                 }
                             };
                         },
                         "EIdException: refusée avant la liaison"}),
    [](const testing::TestParamInfo<TBindFailureCase>& param) { return param.param.cause; });

// The system may cap the size asked.
TEST(UdpServer, EveryBindingGetsTheLargeReceiveBuffer) {
    EXPECT_EQ(kUDPServerReceiveBufferSize, 4 * 1024 * 1024);
    const int cap = SystemReceiveBufferCap();
    ASSERT_GT(cap, 0);
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.SetActive(true);
    for (int i = 0; i < 2; ++i) {
        const TIdSocketHandle& binding = *server.Bindings()[i];
        EXPECT_EQ(binding.ReceiveBufferSize(), kUDPServerReceiveBufferSize);
        EXPECT_EQ(SocketOption(binding, SO_RCVBUF),
                  kReceiveBufferReadBack * std::min(kUDPServerReceiveBufferSize, cap));
    }
}

// A swarm's replies all arrive while the handler of the first one has not run yet (the window
// thread is busy elsewhere): every one of them waits in the socket and is delivered, in order.
TEST(UdpServer, BurstArrivingDuringAHandOverIsDeliveredWhole) {
    constexpr int kBurst = 2000;
    constexpr std::size_t kReplySize = 40;  // about a short SNMP reply
    if (SystemReceiveBufferCap() < kUDPServerReceiveBufferSize) {
        GTEST_SKIP() << "this system caps receive buffers at " << SystemReceiveBufferCap()
                     << " octets";
    }
    TTestWindowLoop loop;
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    std::vector<int> arrived;
    server.OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes& data, TIdSocketHandle&) {
        arrived.push_back(data.at(0) << 8 | data.at(1));
    };
    server.SetActive(true);

    TUdpPeer peer;
    for (int i = 0; i < kBurst; ++i) {
        TIdBytes reply(kReplySize);
        reply[0] = static_cast<std::uint8_t>(i >> 8);  // sequence number, high octet first
        reply[1] = static_cast<std::uint8_t>(i);
        peer.SendTo(server.Binding()->Port(), reply);
    }
    ASSERT_TRUE(loop.RunUntil([&] { return arrived.size() == kBurst; }))
        << arrived.size() << " of " << kBurst << " delivered";
    std::vector<int> sent(kBurst);
    std::iota(sent.begin(), sent.end(), 0);
    EXPECT_EQ(arrived, sent);
}

// Two endpoints talk: the first is inactive and its Send activates it; the reply goes back to the
// sender recorded in the binding, from inside the handler.
TEST(UdpServer, TwoEndpointsExchangeDatagrams) {
    TTestWindowLoop loop;
    TIdUDPServer asking;
    TIdUDPServer answering;
    answering.Bindings().Add()->SetIP("127.0.0.1");
    answering.SetActive(true);
    TIdBytes request;
    answering.OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes& data,
                              TIdSocketHandle& binding) {
        request = data;
        answering.SendBuffer(binding.PeerIP(), binding.PeerPort(), {0x6F, 0x6B});
    };
    TIdBytes reply;
    std::string replyFrom;
    asking.OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes& data, TIdSocketHandle& binding) {
        reply = data;
        replyFrom = binding.PeerIP() + ":" + std::to_string(binding.PeerPort());
    };

    EXPECT_FALSE(asking.Active());
    asking.Send("LOCALHOST", answering.Binding()->Port(), u"tête\u20AC", Get8BitEncoding());
    EXPECT_TRUE(asking.Active());
    ASSERT_TRUE(loop.RunUntil([&] { return !reply.empty(); }));
    EXPECT_EQ(request, (TIdBytes{0x74, 0xEA, 0x74, 0x65,  // "tête", one octet per character
                                 0x3F}));                 // the euro sign has no octet: "?"
    EXPECT_EQ(reply, (TIdBytes{0x6F, 0x6B}));
    EXPECT_EQ(replyFrom, "127.0.0.1:" + std::to_string(answering.Binding()->Port()));
}

TEST(UdpServer, SendingEmptyTextSendsOneEmptyDatagram) {
    TUdpPeer peer;
    TIdUDPServer server;
    server.Bindings().Add()->SetIP("127.0.0.1");
    server.Send("127.0.0.1", peer.Port(), u"", Get8BitEncoding());
    std::uint16_t from = 0;
    const auto datagram = peer.Receive(20000, &from);
    ASSERT_TRUE(datagram.has_value());
    EXPECT_TRUE(datagram->empty());
    EXPECT_EQ(from, server.Binding()->Port());
    EXPECT_FALSE(peer.Receive(0).has_value());
}

// When binding 0's listener has ended by itself the endpoint reads inactive while binding 1's
// listener still runs; destroying the endpoint stops that one too before the bindings go.
TEST(UdpServer, DestructionStopsListenersLeftBehind) {
    TTestWindowLoop loop;
    auto server = std::make_unique<TIdUDPServer>();
    server->Bindings().Add()->SetIP("127.0.0.1");
    server->Bindings().Add()->SetIP("127.0.0.1");
    int reads = 0;
    server->OnUDPRead = [&](TIdUDPListenerThread&, const TIdBytes&, TIdSocketHandle&) { ++reads; };
    server->SetActive(true);
    // The sender exists before the close: Wine's server can fail when a socket's number is handed
    // out again while a wait on the closed socket is still under way.
    const TUdpPeer sender;
    server->Bindings()[0]->CloseSocket();
    EXPECT_FALSE(server->Active());
    sender.SendTo(server->Bindings()[1]->Port(), {1});
    ASSERT_TRUE(loop.RunUntil([&] { return reads == 1; }));
    server.reset();
}

}  // namespace
