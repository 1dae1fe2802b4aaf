// The MAC lookup against real neighbours: network namespaces joined by veth pairs, addresses
// from 198.18.0.0/15, nothing sent from the host's own namespace.
//
//   manager m0 198.18.0.1 ---- 198.18.0.2 p0 (02:1A:2B:3C:4D:5E) peer
//           m2 198.18.3.1 ---- 198.18.3.2 p1  peer, both ends without ARP
//           m1 198.18.1.1 ---- 198.18.1.2 r0 (02:00:5E:01:01:02) router
//                                        r1 198.18.2.1 ---- 198.18.2.2 f0 far host
//   manager 6m 2001:db8:1::1 ------------- 2001:db8:1::2 6p (02:1A:2B:3C:4D:60) IPv6 peer
//              (and both ends' link-local addresses)
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "discovery/mac_address.h"
#include "discovery/neighbour_table.h"

namespace {

constexpr char kNamespacePrefix[] = "ferlune-mac-";
constexpr char kNamespaceFolder[] = "/var/run/netns/";
// Long enough for a datagram held back by address resolution; a bound, not a timing claim.
constexpr std::chrono::milliseconds kArrivalWait{3000};
constexpr std::chrono::milliseconds kSilenceWait{300};
constexpr int kOperationalTries = 60;
constexpr std::chrono::milliseconds kOperationalPause{50};

std::string NamespaceName(const std::string& role) {
    return kNamespacePrefix + std::to_string(getpid()) + "-" + role;
}

// Runs the command through the shell; its output when it fails, else empty.
std::string Failure(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> shell(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!shell) {
        return command + ": not started";
    }
    std::string output;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, shell.get()) != nullptr) {
        output += chunk;
    }
    const int status = pclose(shell.release());
    return status == 0 ? std::string() : command + ": " + output;
}

std::string Output(const std::string& command) {
    const std::unique_ptr<FILE, int (*)(FILE*)> shell(popen(command.c_str(), "r"), pclose);
    char line[128] = {};
    return shell && std::fgets(line, sizeof line, shell.get()) != nullptr ? line : "";
}

// Namespaces left by a run that died before it could clean up.
void RemoveStaleNamespaces() {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(kNamespaceFolder), closedir);
    if (!folder) {
        return;
    }
    const std::string prefix = kNamespacePrefix;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) {
            Failure("ip netns del " + name);
        }
    }
}

// Runs the commands that build a test network, in order; why the network could not be built, or
// nothing.
template <std::size_t N>
std::string BuildNetwork(const std::string (&commands)[N]) {
    for (const std::string& command : commands) {
        if (const std::string failure = Failure(command); !failure.empty()) {
            return "cannot build the test network: " + failure;
        }
    }
    return {};
}

// Runs `work` on a thread of its own that has joined the namespace; false when it could not.
bool RunInNamespace(const std::string& name, const std::function<void()>& work) {
    bool joined = false;
    std::thread worker([&] {
        const int handle = open((kNamespaceFolder + name).c_str(), O_RDONLY | O_CLOEXEC);
        joined = handle >= 0 && setns(handle, CLONE_NEWNET) == 0;
        if (handle >= 0) {
            close(handle);
        }
        if (joined) {
            work();
        }
    });
    worker.join();
    return joined;
}

// A UDP socket on the discard port of one namespace, to see what the lookup sends.
class TDiscardListener {
  public:
    explicit TDiscardListener(const std::string& space) {
        RunInNamespace(space, [this] {
            FSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_port = htons(kDiscardPort);
            if (FSocket >= 0 &&
                bind(FSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
                close(FSocket);
                FSocket = -1;
            }
        });
    }
    ~TDiscardListener() {
        if (FSocket >= 0) {
            close(FSocket);
        }
    }
    TDiscardListener(const TDiscardListener&) = delete;
    TDiscardListener& operator=(const TDiscardListener&) = delete;

    bool IsOpen() const { return FSocket >= 0; }

    // "sender, n octets" for the next datagram arriving within `wait`, or "" when none does.
    std::string Next(std::chrono::milliseconds wait) {
        pollfd readable{FSocket, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(wait.count())) != 1) {
            return "";
        }
        char payload[64];
        sockaddr_in sender{};
        socklen_t senderSize = sizeof sender;
        const ssize_t size = recvfrom(FSocket, payload, sizeof payload, 0,
                                      reinterpret_cast<sockaddr*>(&sender), &senderSize);
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, address, sizeof address);
        return std::string(address) + ", " + std::to_string(size) + " octets";
    }

  private:
    int FSocket = -1;
};

class MacLookupNetwork : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RemoveStaleNamespaces();
        const std::string m = NamespaceName("m"), p = NamespaceName("p"), r = NamespaceName("r"),
                          f = NamespaceName("f");
        const std::string commands[] = {
            "ip netns add " + m,
            "ip netns add " + p,
            "ip netns add " + r,
            "ip netns add " + f,
            // No IPv6 chatter: the tests count what leaves a device.
            "ip netns exec " + m + " sysctl -qw net.ipv6.conf.default.disable_ipv6=1",
            "ip netns exec " + p + " sysctl -qw net.ipv6.conf.default.disable_ipv6=1",
            "ip netns exec " + r + " sysctl -qw net.ipv6.conf.default.disable_ipv6=1",
            "ip netns exec " + f + " sysctl -qw net.ipv6.conf.default.disable_ipv6=1",
            "ip netns exec " + r + " sysctl -qw net.ipv4.ip_forward=1",
            "ip -n " + m + " link set lo up",
            "ip link add m0 netns " + m + " type veth peer name p0 netns " + p,
            "ip -n " + p + " link set p0 address 02:1a:2b:3c:4d:5e",
            "ip link add m2 netns " + m + " type veth peer name p1 netns " + p,
            "ip -n " + m + " link set m2 arp off",
            "ip -n " + p + " link set p1 arp off",
            "ip link add m1 netns " + m + " type veth peer name r0 netns " + r,
            "ip -n " + r + " link set r0 address 02:00:5e:01:01:02",
            "ip link add r1 netns " + r + " type veth peer name f0 netns " + f,
            "ip -n " + m + " addr add 198.18.0.1/24 dev m0",
            "ip -n " + m + " addr add 198.18.3.1/24 dev m2",
            "ip -n " + m + " addr add 198.18.1.1/24 dev m1",
            "ip -n " + p + " addr add 198.18.0.2/24 dev p0",
            "ip -n " + p + " addr add 198.18.3.2/24 dev p1",
            "ip -n " + r + " addr add 198.18.1.2/24 dev r0",
            "ip -n " + r + " addr add 198.18.2.1/24 dev r1",
            "ip -n " + f + " addr add 198.18.2.2/24 dev f0",
            "ip -n " + m + " link set m0 up",
            "ip -n " + m + " link set m1 up",
            "ip -n " + m + " link set m2 up",
            "ip -n " + p + " link set p0 up",
            "ip -n " + p + " link set p1 up",
            "ip -n " + r + " link set r0 up",
            "ip -n " + r + " link set r1 up",
            "ip -n " + f + " link set f0 up",
            "ip -n " + m + " route add 198.18.2.0/24 via 198.18.1.2",
            "ip -n " + m + " route add 224.0.0.0/4 dev m0",
            "ip -n " + f + " route add default via 198.18.2.1",
            "ip -n " + m + " neigh add 198.18.0.50 lladdr 02:00:5e:00:00:50 dev m0 nud permanent",
            // The same address on a device that does not lead to it: never its answer.
            "ip -n " + m + " neigh add 198.18.0.50 lladdr 02:00:5e:00:01:50 dev m1 nud permanent",
        };
        FSkipReason = BuildNetwork(commands);
        if (!FSkipReason.empty()) {
            TearDownTestSuite();
            return;
        }
    }

    static void TearDownTestSuite() {
        for (const char* role : {"m", "p", "r", "f"}) {
            Failure("ip netns del " + NamespaceName(role));
        }
    }

    void SetUp() override {
        if (!FSkipReason.empty()) {
            GTEST_SKIP() << FSkipReason;
        }
    }

    static std::string LookUp(const char* ip, char separator = '-') {
        std::string mac = "<namespace not joined>";
        RunInNamespace(NamespaceName("m"), [&] { mac = GetMACFromIP(ip, separator); });
        return mac;
    }

    static std::string TransmittedPackets(const std::string& device) {
        return Output("ip netns exec " + NamespaceName("m") + " cat /sys/class/net/" + device +
                      "/statistics/tx_packets");
    }

    static inline std::string FSkipReason;
};

TEST_F(MacLookupNetwork, ResolvesAnUnknownNeighbourThenAnswersFromTheTable) {
    TDiscardListener peer(NamespaceName("p"));
    ASSERT_TRUE(peer.IsOpen());

    EXPECT_EQ(LookUp("198.18.0.2"), "02-1A-2B-3C-4D-5E");
    EXPECT_EQ(peer.Next(kArrivalWait), "198.18.0.1, 0 octets");  // what made the kernel ask

    EXPECT_EQ(LookUp("198.18.0.2", ':'), "02:1A:2B:3C:4D:5E");
    EXPECT_EQ(peer.Next(kSilenceWait), "");  // known now: nothing sent
}

TEST_F(MacLookupNetwork, PermanentEntryAnswersAtOnce) {
    EXPECT_EQ(LookUp("198.18.0.50"), "02-00-5E-00-00-50");
}

TEST_F(MacLookupNetwork, EmptyWhenNoHostAnswers) {
    EXPECT_EQ(LookUp("198.18.0.77"), "");
}

TEST_F(MacLookupNetwork, EmptyBehindARouterWhileTheRouterItselfResolves) {
    TDiscardListener far(NamespaceName("f"));
    ASSERT_TRUE(far.IsOpen());

    EXPECT_EQ(LookUp("198.18.2.2"), "");
    EXPECT_EQ(far.Next(kSilenceWait), "");
    EXPECT_EQ(LookUp("198.18.1.2"), "02-00-5E-01-01-02");

    // The far host is reachable, so the silence above was the lookup's own choice.
    RunInNamespace(NamespaceName("m"), [] {
        const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(kDiscardPort);
        inet_pton(AF_INET, "198.18.2.2", &target.sin_addr);
        sendto(probe, "x", 1, 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        close(probe);
    });
    EXPECT_EQ(far.Next(kArrivalWait), "198.18.1.1, 1 octets");
}

TEST_F(MacLookupNetwork, EmptyWithoutSendingForNonUnicastAndNoArpAddresses) {
    TDiscardListener peer(NamespaceName("p"));
    ASSERT_TRUE(peer.IsOpen());
    const std::string before = TransmittedPackets("m2");
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(LookUp("198.18.0.1"), "");    // own address, on loopback
    EXPECT_EQ(LookUp("198.18.0.255"), "");  // the link's broadcast
    EXPECT_EQ(LookUp("224.0.0.1"), "");     // all hosts of the link
    EXPECT_EQ(LookUp("198.18.3.2"), "");    // device without ARP
    EXPECT_EQ(TransmittedPackets("m2"), before);
    EXPECT_EQ(peer.Next(kSilenceWait), "");
}

// The same lookup over IPv6: neighbour discovery in place of ARP, a link-local address on the link
// of its scope id.
class MacLookupIpv6Network : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        RemoveStaleNamespaces();
        const std::string m = NamespaceName("6m"), p = NamespaceName("6p");
        const std::string commands[] = {
            "ip netns add " + m,
            "ip netns add " + p,
            // No duplicate address detection: the addresses are usable at once.
            "ip netns exec " + m + " sysctl -qw net.ipv6.conf.default.accept_dad=0",
            "ip netns exec " + p + " sysctl -qw net.ipv6.conf.default.accept_dad=0",
            "ip link add m6 netns " + m + " type veth peer name p6 netns " + p,
            "ip -n " + p + " link set p6 address 02:1a:2b:3c:4d:60",
            "ip -n " + m + " addr add 2001:db8:1::1/64 dev m6",
            "ip -n " + p + " addr add 2001:db8:1::2/64 dev p6",
            "ip -n " + m + " link set m6 up",
            "ip -n " + p + " link set p6 up",
            "ip -n " + m +
                " neigh add 2001:db8:1::50 lladdr 02:00:5e:00:00:60 dev m6 nud permanent",
        };
        FSkipReason = BuildNetwork(commands);
        if (!FSkipReason.empty()) {
            TearDownTestSuite();
            return;
        }
        // A device passes datagrams on once the kernel has seen its carrier, a moment after it
        // is up: a solicitation sent before would be lost.
        const auto operational = [&] {
            return Output("ip netns exec " + m + " cat /sys/class/net/m6/operstate") == "up\n" &&
                   Output("ip netns exec " + p + " cat /sys/class/net/p6/operstate") == "up\n";
        };
        for (int tries = 0; tries < kOperationalTries && !operational(); ++tries) {
            std::this_thread::sleep_for(kOperationalPause);
        }
    }

    static void TearDownTestSuite() {
        for (const char* role : {"6m", "6p"}) {
            Failure("ip netns del " + NamespaceName(role));
        }
    }

    void SetUp() override {
        if (!FSkipReason.empty()) {
            GTEST_SKIP() << FSkipReason;
        }
    }

    // The MAC of `text` as the manager resolves it, on the link of m6 when `onLink`.
    static TNeighbourLookup LookUp(const char* text, bool onLink = false) {
        TNeighbourLookup lookup{std::nullopt, "<namespace not joined>"};
        RunInNamespace(NamespaceName("6m"), [&] {
            const std::optional<THostAddress> address = THostAddress::Parse(text);
            lookup = ResolveNeighbour(
                THostAddress::Ipv6(address->Ipv6Octets(), onLink ? if_nametoindex("m6") : 0));
        });
        return lookup;
    }

    static inline std::string FSkipReason;
};

TEST_F(MacLookupIpv6Network, ResolvesGlobalAndLinkLocalNeighbours) {
    const TMacAddress peer{0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x60};
    const struct {
        const char* Address;
        bool OnLink;
        std::optional<TMacAddress> Mac;
    } cases[] = {
        {"2001:db8:1::2", false, peer},                                  // by neighbour discovery
        {"fe80::1a:2bff:fe3c:4d60", true, peer},                         // its link-local address
        {"2001:db8:1::50", false, TMacAddress{2, 0, 0x5E, 0, 0, 0x60}},  // a permanent entry
        {"2001:db8:1::77", false, std::nullopt},                         // nobody answers
        {"2001:db8:1::1", false, std::nullopt},                          // our own
        {"2001:db8:2::2", false, std::nullopt},                          // no route
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        const TNeighbourLookup lookup = LookUp(c.Address, c.OnLink);
        EXPECT_EQ(lookup.Mac, c.Mac);
        EXPECT_EQ(lookup.Failure, "");
    }
}

}  // namespace
