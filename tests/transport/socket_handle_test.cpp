#include "transport/socket_handle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/transport/socket_test_support.h"
#include "transport/id_exception.h"

namespace {

// Long enough for any loopback datagram to arrive; only bounds a failing test.
constexpr int kArrivalWaitMs = 10000;
// The largest datagram IPv4 can carry.
constexpr std::size_t kMaxIPv4Datagram = 65507;

int SocketOption(TIdStackSocketHandle handle, int option) {
    const int value = RawSocketOption(handle, option);
    EXPECT_NE(value, -1) << RawErrorText();
    return value;
}

#ifdef _WIN32
// Windows reports the size it was asked for.
constexpr int kReceiveBufferReadBack = 1;
#else
// Linux doubles the size it grants, for its own bookkeeping.
constexpr int kReceiveBufferReadBack = 2;
#endif

class SocketHandleTest : public ::testing::Test {
  protected:
    // A binding on 127.0.0.1 with a port the system chose.
    void BindLoopback(TIdSocketHandle& binding) {
        binding.SetIP("127.0.0.1");
        binding.AllocateSocket();
        binding.Bind();
    }

    void BindIPv6(TIdSocketHandle& binding, const std::string& ip) {
        binding.SetIPVersion(Id_IPv6);
        binding.SetIP(ip);
        binding.AllocateSocket();
        binding.Bind();
    }

    TStackUsage FUsage;
};

TEST_F(SocketHandleTest, BindReadsBackTheAddressTheSystemChose) {
    TIdSocketHandle binding;
    binding.AllocateSocket();
    EXPECT_TRUE(binding.HandleAllocated());
    EXPECT_EQ(binding.SocketType(), SOCK_DGRAM);
    EXPECT_EQ(binding.Port(), 0);
    binding.Bind();
    EXPECT_EQ(binding.IP(), "0.0.0.0");
    EXPECT_NE(binding.Port(), 0);
    EXPECT_EQ(binding.IPVersion(), Id_IPv4);
    // Reuse stays off with the default choice.
    EXPECT_EQ(SocketOption(binding.Handle(), SO_REUSEADDR), 0);
}

TEST_F(SocketHandleTest, IPv6BindingWritesItsAddressUnshortened) {
    if (!TIdStack::SharedStack()->SupportsIPv6()) {
        GTEST_SKIP() << "no IPv6 on this machine";
    }
    TIdSocketHandle any;
    BindIPv6(any, "");
    EXPECT_EQ(any.IP(), "0:0:0:0:0:0:0:0");
    EXPECT_EQ(any.IPVersion(), Id_IPv6);
    EXPECT_NE(any.Port(), 0);

    TIdSocketHandle loopback;
    BindIPv6(loopback, "::1");
    EXPECT_EQ(loopback.IP(), "0:0:0:0:0:0:0:1");

    // A datagram over ::1 names its sender in the long form.
    any.SendTo("::1", loopback.Port(), {0x2A}, Id_IPv6);
    ASSERT_TRUE(loopback.Select(kArrivalWaitMs));
    TIdBytes buffer(8);
    std::string ip;
    std::uint16_t port = 0;
    TIdIPVersion version = Id_IPv4;
    EXPECT_EQ(loopback.RecvFrom(buffer, ip, port, version), 1);
    EXPECT_EQ(ip, "0:0:0:0:0:0:0:1");
    EXPECT_EQ(port, any.Port());
    EXPECT_EQ(version, Id_IPv6);
}

TEST_F(SocketHandleTest, AnIPv6DestinationMayNameItsInterfaceByNumber) {
    if (!TIdStack::SharedStack()->SupportsIPv6()) {
        GTEST_SKIP() << "no IPv6 on this machine";
    }
    TIdSocketHandle any;
    BindIPv6(any, "");
    TIdSocketHandle loopback;
    BindIPv6(loopback, "::1%1");

    // A zone means something on a link-local address only; on ::1 the system passes over it.
    any.SendTo("::1%1", loopback.Port(), {0x2A}, Id_IPv6);
    EXPECT_TRUE(loopback.Select(kArrivalWaitMs));
    for (const char* const ip : {"::1%", "::1%lo", "::1%+1", "::1%1x", "::1%99999999999"}) {
        SCOPED_TRACE(ip);
        ExpectRaises<EIdSocketError>([&] { any.SendTo(ip, loopback.Port(), {0x2A}, Id_IPv6); },
                                     "Erreur de socket n° 10022\r\nArgument non valide.");
    }
}

TEST_F(SocketHandleTest, DatagramsTravelBothWaysWithTheSender) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    const TLoopbackPeer peer;

    const TIdBytes request = {0x30, 0x26, 0x02, 0x01, 0x00};  // start of an SNMP message
    binding.SendTo("127.0.0.1", peer.Port(), request, Id_IPv4);
    EXPECT_EQ(peer.Receive(), request);

    peer.SendTo(binding.Port(), {0xA2, 0x00});  // GetResponse, empty
    ASSERT_TRUE(binding.Select(kArrivalWaitMs));
    TIdBytes buffer(8192);
    std::string ip;
    std::uint16_t port = 0;
    TIdIPVersion version = Id_IPv6;
    ASSERT_EQ(binding.RecvFrom(buffer, ip, port, version), 2);
    EXPECT_EQ(buffer[0], 0xA2);
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_EQ(port, peer.Port());
    EXPECT_EQ(version, Id_IPv4);
}

TEST_F(SocketHandleTest, ZeroOctetDatagramsAreSentAndReceivedWithTheirSender) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    const TLoopbackPeer peer;

    EXPECT_EQ(TIdStack::SharedStack()->SendTo(binding.Handle(), {}, 0, -1, "127.0.0.1", peer.Port(),
                                              Id_IPv4),
              0);
    EXPECT_TRUE(peer.Receive().empty());

    peer.SendTo(binding.Port(), {});
    ASSERT_TRUE(binding.Select(kArrivalWaitMs));
    TIdBytes buffer(8192);
    std::string ip = "unchanged";
    std::uint16_t port = 0;
    TIdIPVersion version = Id_IPv6;
    EXPECT_EQ(binding.RecvFrom(buffer, ip, port, version), 0);
    EXPECT_EQ(ip, "127.0.0.1");
    EXPECT_EQ(port, peer.Port());
    EXPECT_EQ(version, Id_IPv4);
}

TEST_F(SocketHandleTest, DatagramLongerThanTheRoomFailsWith10040AndIsLost) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    const TLoopbackPeer peer;
    peer.SendTo(binding.Port(), TIdBytes(9, 0x11));  // one octet too many
    peer.SendTo(binding.Port(), TIdBytes(8, 0x22));  // exactly the room

    TIdBytes buffer(8);
    std::string ip = "unchanged";
    std::uint16_t port = 0;
    TIdIPVersion version = Id_IPv4;
    ASSERT_TRUE(binding.Select(kArrivalWaitMs));
    try {
        binding.RecvFrom(buffer, ip, port, version);
        ADD_FAILURE() << "no exception";
    } catch (const EIdSocketError& e) {
        EXPECT_EQ(typeid(e), typeid(EIdSocketError));
        EXPECT_EQ(e.LastError(), 10040);
        EXPECT_EQ(e.Message(), "Erreur de socket n° 10040\r\nMessage trop long.");
    }
    EXPECT_EQ(ip, "unchanged");
    ASSERT_TRUE(binding.Select(kArrivalWaitMs));
    EXPECT_EQ(binding.RecvFrom(buffer, ip, port, version), 8);
    EXPECT_EQ(buffer, TIdBytes(8, 0x22));
}

TEST_F(SocketHandleTest, SendingMoreThanADatagramHoldsIsPackageSizeTooBig) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    const TLoopbackPeer peer;
    ExpectRaises<EIdPackageSizeTooBig>(
        [&] { binding.SendTo("127.0.0.1", peer.Port(), TIdBytes(kMaxIPv4Datagram + 1), Id_IPv4); },
        "Taille de package trop élevée.");
    binding.SendTo("127.0.0.1", peer.Port(), TIdBytes(kMaxIPv4Datagram), Id_IPv4);
    EXPECT_EQ(peer.Receive().size(), kMaxIPv4Datagram);
}

TEST_F(SocketHandleTest, SelectPollsWaitsAndRefusesAnEmptySet) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    EXPECT_FALSE(binding.Select(0));
    const TLoopbackPeer peer;
    peer.SendTo(binding.Port(), {0x01});
    EXPECT_TRUE(binding.Select(-2));
    EXPECT_TRUE(binding.Select(0));  // still waiting to be received

    const std::string refused = "Erreur de socket n° 10022\r\nArgument non valide.";
    ExpectRaises<EIdSocketError>([&] { binding.Select(-1); }, refused);
    binding.CloseSocket();
    ExpectRaises<EIdSocketError>([&] { binding.Select(0); }, refused);
}

TEST_F(SocketHandleTest, CloseSocketClosesOnceAndKeepsTheAddress) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    binding.SetBroadcastEnabled(true);
    binding.SetPeer("127.0.0.2", 161, Id_IPv4);
    const TIdStackSocketHandle handle = binding.Handle();
    const std::uint16_t port = binding.Port();

    binding.CloseSocket();
    EXPECT_FALSE(RawIsOpen(handle));
    EXPECT_FALSE(binding.HandleAllocated());
    EXPECT_EQ(binding.Handle(), Id_INVALID_SOCKET);
    EXPECT_EQ(binding.SocketType(), 0);
    EXPECT_EQ(binding.IP(), "127.0.0.1");
    EXPECT_EQ(binding.Port(), port);
    EXPECT_EQ(binding.PeerIP(), "127.0.0.2");
    EXPECT_EQ(binding.PeerPort(), 161);
    EXPECT_TRUE(binding.BroadcastEnabled());

    // The system hands the number out again; a second close must leave that socket alone.
    const TRawSocket reused = RawSocket(AF_INET);
    binding.CloseSocket();
    EXPECT_TRUE(RawIsOpen(reused));
    RawClose(reused);
}

#ifndef _WIN32
// Windows closes the socket in this step already: only closing wakes a waiting thread there.
TEST_F(SocketHandleTest, AShutDownSocketIsReadableAndItsReceiveFails) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    TIdStack* stack = TIdStack::SharedStack();
    // What closing does first, so that a listener waiting without limit wakes up at once.
    stack->ShutdownSocket(binding.Handle());
    EXPECT_TRUE(binding.Select(-2));
    TIdBytes buffer(8);
    std::string ip = "unchanged";
    std::uint16_t port = 0;
    TIdIPVersion version = Id_IPv4;
    // Not an empty datagram from nobody.
    ExpectRaises<EIdSocketError>(
        [&] { binding.RecvFrom(buffer, ip, port, version); },
        "Erreur de socket n° 10058\r\nEnvoi ou réception impossible après la fermeture du socket.");
    EXPECT_EQ(ip, "unchanged");
}
#endif

TEST_F(SocketHandleTest, DestroyingABindingClosesItsSocket) {
    TIdStackSocketHandle handle = Id_INVALID_SOCKET;
    {
        TIdSocketHandle binding;
        binding.AllocateSocket();
        handle = binding.Handle();
        ASSERT_TRUE(RawIsOpen(handle));
    }
    EXPECT_FALSE(RawIsOpen(handle));
}

TEST_F(SocketHandleTest, AllocateSocketClosesTheBoundSocketFirst) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    const std::uint16_t port = binding.Port();
    binding.AllocateSocket();
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const int named =
        ::getsockname(binding.Handle(), reinterpret_cast<sockaddr*>(&address), &length);
#ifdef _WIN32
    EXPECT_NE(named, 0);  // a new, unbound socket has no name yet
#else
    ASSERT_EQ(named, 0);
    EXPECT_EQ(address.sin_port, 0);  // a new, unbound socket
#endif
    TIdSocketHandle successor;  // the old port is free again
    successor.SetPort(port);
    BindLoopback(successor);
    EXPECT_EQ(successor.Port(), port);
}

TEST_F(SocketHandleTest, IPVersionChangeIsRefusedWhileASocketIsAttached) {
    TIdSocketHandle binding;
    binding.AllocateSocket();
    binding.SetIPVersion(Id_IPv4);  // unchanged: nothing happens
    ExpectRaises<EIdCannotSetIPVersionWhenConnected>(
        [&] { binding.SetIPVersion(Id_IPv6); },
        "Impossible de changer IPVersion en cours de connexion");
    EXPECT_EQ(binding.IPVersion(), Id_IPv4);
    binding.CloseSocket();
    binding.SetIPVersion(Id_IPv6);
    EXPECT_EQ(binding.IPVersion(), Id_IPv6);
}

// The option follows changes of the value, and every new socket gets the value stored: a binding
// never reads true for a socket without the option.
TEST_F(SocketHandleTest, BroadcastOptionFollowsTheValue) {
    TIdSocketHandle binding;
    binding.SetBroadcastEnabled(true);  // stored while no socket is attached...
    binding.AllocateSocket();
    EXPECT_EQ(SocketOption(binding.Handle(), SO_BROADCAST), 1);  // ...and applied to the new one
    binding.SetBroadcastEnabled(false);
    EXPECT_EQ(SocketOption(binding.Handle(), SO_BROADCAST), 0);
    binding.SetBroadcastEnabled(true);
    EXPECT_EQ(SocketOption(binding.Handle(), SO_BROADCAST), 1);
    binding.AllocateSocket();  // replaces the socket
    EXPECT_EQ(SocketOption(binding.Handle(), SO_BROADCAST), 1);
    binding.SetBroadcastEnabled(false);
    binding.AllocateSocket();
    EXPECT_EQ(SocketOption(binding.Handle(), SO_BROADCAST), 0);
}

// After its socket is closed (by its owner, or by its listener ending), a binding's calls fail as
// calls on a closed socket handle do.
TEST_F(SocketHandleTest, CallsOnAClosedBindingAreNotASocket) {
    TIdSocketHandle binding;
    BindLoopback(binding);
    binding.CloseSocket();
    const std::string notASocket =
        "Erreur de socket n° 10038\r\nOpération socket sur cible non-socket.";
    TIdBytes buffer(16);
    std::string ip;
    std::uint16_t port = 0;
    TIdIPVersion version = Id_IPv4;
    ExpectRaises<EIdNotASocket>([&] { binding.RecvFrom(buffer, ip, port, version); }, notASocket);
    ExpectRaises<EIdNotASocket>([&] { binding.SendTo("127.0.0.1", 9, {0x01}, Id_IPv4); },
                                notASocket);
    ExpectRaises<EIdNotASocket>([&] { binding.Bind(); }, notASocket);
}

// The size reaches the socket at Bind; without a size the socket keeps the system's default.
TEST_F(SocketHandleTest, ReceiveBufferSizeIsAppliedAtBind) {
    TIdSocketHandle plain;
    BindLoopback(plain);
    EXPECT_EQ(plain.ReceiveBufferSize(), 0);
    const int systemDefault = SocketOption(plain.Handle(), SO_RCVBUF);

    constexpr int kAsked = 65536;  // below the smallest cap a system sets
    TIdSocketHandle sized;
    sized.SetReceiveBufferSize(kAsked);
    sized.SetIP("127.0.0.1");
    sized.AllocateSocket();
    EXPECT_EQ(SocketOption(sized.Handle(), SO_RCVBUF), systemDefault);
    sized.Bind();
    EXPECT_EQ(SocketOption(sized.Handle(), SO_RCVBUF), kReceiveBufferReadBack * kAsked);
}

TEST_F(SocketHandleTest, BindFailureOnAPortInUseKeepsTheSocketOpen) {
    const TLoopbackPeer peer;
    TIdSocketHandle binding;
    binding.SetIP("127.0.0.1");
    binding.SetPort(peer.Port());
    binding.AllocateSocket();
    try {
        binding.Bind();
        ADD_FAILURE() << "bound to a port in use";
    } catch (const EIdCouldNotBindSocket& e) {
        EXPECT_EQ(e.Message(),
                  "Impossible de lier le socket.\r\nErreur de socket n° 10048\r\nAdresse déjà "
                  "utilisée.");
        // The system's code too, for callers that say the reason in their own words.
        EXPECT_EQ(e.LastError(), 10048);
    }
    EXPECT_TRUE(binding.HandleAllocated());
    EXPECT_EQ(binding.Port(), peer.Port());
}

#ifndef _WIN32
// The message carries the system's reason, which is not always a port in use. Binding sends
// nothing: the address only has to belong to no interface of the machine. (Wine binds any
// address, so this runs on Linux only.)
TEST_F(SocketHandleTest, BindFailureSaysTheSystemsReason) {
    TIdSocketHandle binding;
    binding.SetIP("198.18.0.1");
    binding.AllocateSocket();
    ExpectRaises<EIdCouldNotBindSocket>(
        [&] { binding.Bind(); },
        "Impossible de lier le socket.\r\nErreur de socket n° 10049\r\nImpossible d'assigner "
        "l'adresse demandée.");
}
#endif

TEST_F(SocketHandleTest, ReuseTrueLetsTwoBindingsShareAPort) {
    TIdSocketHandle first;
    first.SetReuseSocket(rsTrue);
    BindLoopback(first);
    EXPECT_NE(SocketOption(first.Handle(), SO_REUSEADDR), 0);
    TIdSocketHandle second;
    second.SetReuseSocket(rsTrue);
    second.SetPort(first.Port());
    BindLoopback(second);
    EXPECT_EQ(second.Port(), first.Port());
}

// Three consecutive ports on 127.0.0.1 that nothing holds right now.
std::uint16_t FindFreePortTriple() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const TLoopbackPeer probe;  // an ephemeral port as a starting point
        const auto base = static_cast<std::uint16_t>(probe.Port() - 10 - attempt * 3);
        bool free = true;
        for (std::uint16_t port = base; port < base + 3 && free; ++port) {
            const TRawSocket holder = RawSocket(AF_INET);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            free = ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            RawClose(holder);
        }
        if (free) {
            return base;
        }
    }
    return 0;
}

TEST_F(SocketHandleTest, ClientPortRangeIsTriedFromTheHighestPortDown) {
    const std::uint16_t low = FindFreePortTriple();
    ASSERT_NE(low, 0) << "no three free consecutive ports";
    const auto high = static_cast<std::uint16_t>(low + 2);
    TIdSocketHandle bindings[4];
    for (TIdSocketHandle& binding : bindings) {
        binding.SetClientPortMin(low);
        binding.SetClientPortMax(high);
    }
    // Each binding keeps its port, so the next one has to go one lower.
    for (int i = 0; i < 3; ++i) {
        BindLoopback(bindings[i]);
        EXPECT_EQ(bindings[i].Port(), high - i);
    }
    ExpectRaises<EIdCanNotBindPortInRange>([&] { BindLoopback(bindings[3]); },
                                           "Liaison impossible dans l'étendue du port (" +
                                               std::to_string(low) + " - " + std::to_string(high) +
                                               ")");
}

TEST_F(SocketHandleTest, ClientPortRangeNeedsBothBoundsAndThemInOrder) {
    TIdSocketHandle onlyMin;
    onlyMin.SetClientPortMin(1000);
    BindLoopback(onlyMin);
    EXPECT_NE(onlyMin.Port(), 1000);  // ignored: the system chose an ephemeral port
    EXPECT_NE(onlyMin.Port(), 0);

    TIdSocketHandle reversed;
    reversed.SetClientPortMin(2000);
    reversed.SetClientPortMax(1000);
    ExpectRaises<EIdInvalidPortRange>([&] { BindLoopback(reversed); },
                                      "Etendue du port non valide (2000 - 1000)");
}

TEST_F(SocketHandleTest, BindingsCollectionCopiesAndSearches) {
    TIdSocketHandles bindings;
    bindings.SetDefaultPort(4000);
    TIdSocketHandle* first = bindings.Add();
    EXPECT_EQ(first->Port(), 4000);
    first->SetIP("127.0.0.1");
    first->SetPeer("127.0.0.3", 162, Id_IPv4);
    first->SetBroadcastEnabled(true);
    first->AllocateSocket();

    TIdSocketHandles copies;
    copies.Assign(bindings);
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_EQ(copies[0]->IP(), "127.0.0.1");
    EXPECT_EQ(copies[0]->Port(), 4000);
    EXPECT_EQ(copies[0]->PeerIP(), "127.0.0.3");
    EXPECT_EQ(copies[0]->PeerPort(), 162);
    EXPECT_FALSE(copies[0]->BroadcastEnabled());  // not part of a copy
    EXPECT_FALSE(copies[0]->HandleAllocated());

    EXPECT_EQ(bindings.BindingByHandle(first->Handle()), first);
    EXPECT_EQ(bindings.BindingByHandle(Id_INVALID_SOCKET), nullptr);
    EXPECT_THROW(bindings.Items(1), std::out_of_range);
}

TEST(SocketListTest, HoldsAtMost64Sockets) {
    EXPECT_EQ(Id_MaxSocketsInSet, 64);
    TIdSocketList list;
    for (int handle = 0; handle < Id_MaxSocketsInSet; ++handle) {
        list.Add(1000 + handle);
    }
    list.Add(1000);  // already held: not counted twice
    EXPECT_EQ(list.Count(), 64);
    ExpectRaises<EIdStackSetSizeExceeded>([&] { list.Add(2000); }, "Taille d'ensemble dépassée.");
    list.Remove(1000);
    EXPECT_FALSE(list.ContainsSocket(1000));
    list.Add(2000);
    EXPECT_TRUE(list.ContainsSocket(2000));
}

TEST(SocketListTest, WaitingOnANumberThatIsNoOpenSocketIs10038) {
    const TStackUsage usage;
    const TRawSocket closed = RawSocket(AF_INET);
    RawClose(closed);
    ASSERT_FALSE(RawIsOpen(closed));
    TIdSocketList list;
    list.Add(closed);
    try {
        list.SelectRead(0);
        ADD_FAILURE() << "no exception";
    } catch (const EIdNotASocket& e) {
        EXPECT_EQ(e.LastError(), 10038);
        EXPECT_EQ(e.Message(),
                  "Erreur de socket n° 10038\r\nOpération socket sur cible non-socket.");
    }
}

}  // namespace
