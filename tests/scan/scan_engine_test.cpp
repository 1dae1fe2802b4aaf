// The scan loop against a real agent on 127.0.0.1:161, inside a network namespace of the test's
// own: details from an agent that lacks one object, retries of requests nobody answers, records
// of a broadcast's agents as soon as its wait is over, replies from neighbours nobody owns, and
// requests the system will not send.
#include "scan/scan_engine.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "discovery/discovery_request.h"
#include "scan/record_output.h"
#include "tests/discovery/scratch_agent.h"
#include "tests/transport/network_namespace.h"
#include "tests/transport/raw_socket.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kSilentAddress = 0x7F000002;  // nothing listens there
constexpr std::uint32_t kNobody = 0x7F000003;         // nor there
constexpr auto kAgentStartLimit = std::chrono::seconds(10);

// A version 1 agent that hides sysContact, as agents do that lack an object.
constexpr char kAgentWithoutContact[] =
    "view hidden included .1.3.6.1.2.1.1\n"
    "view hidden excluded .1.3.6.1.2.1.1.4\n"
    "rocommunity merlak default -V hidden\n"
    "sysName scratch\n"
    "sysLocation salle B\n"
    "sysContact nobody\n";

class TCollector : public TScanEvents {
  public:
    void AgentKnown(const TAgentRecord& agent) override {
        Agents.push_back(agent);
        if (OnAgent) {
            OnAgent();
        }
    }
    void SendFailed(const TSendFailure& failure) override {
        Failures.push_back(failure.Ip + " " + std::to_string(failure.Code) + " " +
                           failure.SystemText);
    }
    void Progress(const TScanProgress& progress) override { Sent = progress.Sent; }
    bool StopRequested() override { return false; }
    void MacLookupFailed(const std::string& reason) override {
        Failures.push_back("MAC " + reason);
    }

    std::function<void()> OnAgent;
    std::vector<TAgentRecord> Agents;
    std::vector<std::string> Failures;
    std::size_t Sent = 0;
};

// Targets by their host-order values, each unicast unless it says it is a broadcast.
TScanPlan Plan(std::vector<std::pair<std::uint32_t, bool>> targets, bool details) {
    TScanPlan plan;
    for (const auto& [address, broadcast] : targets) {
        plan.Targets.push_back(
            {THostAddress::Ipv4(address), broadcast ? TDelivery::Broadcast : TDelivery::Unicast});
    }
    plan.Communities = {"merlak"};
    plan.Details = details;
    plan.Rate = 1000;
    plan.WaitMs = 300;
    return plan;
}

// The agent's JSON line once it answers, scanning again while it starts.
std::string ScanUntilAnswered(const TScanPlan& plan) {
    const auto limit = std::chrono::steady_clock::now() + kAgentStartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        TCollector events;
        TScanListings listings;
        RunScan(plan, events, listings);
        if (!events.Failures.empty()) {
            return "failed: " + events.Failures.front();
        }
        if (!events.Agents.empty()) {
            return JsonLine(events.Agents.front());
        }
    }
    return "no answer";
}

TEST(ScanEngine, DetailsOfAVersion1AgentThatLacksAnObject) {
    const auto result = RunInNetworkNamespace([] {
        TScratchAgent agent("127.0.0.1:161", kAgentWithoutContact);
        const std::string line = ScanUntilAnswered(Plan({{kLoopback, false}}, true));
        return line.rfind('{', 0) == 0 ? line : line + agent.Error();
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    if (::access(kAgentProgram, X_OK) != 0) {
        GTEST_SKIP() << kAgentProgram << " is missing (Debian package snmpd)";
    }
    ASSERT_EQ(result->rfind('{', 0), 0u) << *result;
    const nlohmann::json agent = nlohmann::json::parse(*result);
    EXPECT_EQ(agent["ip"], "127.0.0.1");
    EXPECT_EQ(agent["versions"], nlohmann::json::array({"1"}));
    EXPECT_EQ(agent["sys_name"], "scratch");
    EXPECT_EQ(agent["sys_location"], "salle B");
    EXPECT_EQ(agent["sys_object_id"], "1.3.6.1.4.1.8072.3.2.10");
    EXPECT_TRUE(agent.contains("sys_up_time")) << *result;
    EXPECT_FALSE(agent.contains("sys_contact")) << *result;
}

// A silent unicast target gets its request again, Retries times; an agent that answers is asked
// once and listed once.
TEST(ScanEngine, SilentTargetsAreAskedAgainAndAnswersCountOnce) {
    const auto result = RunInNetworkNamespace([] {
        TScratchAgent agent("127.0.0.1:161", "rocommunity merlak\n");
        const std::string first = ScanUntilAnswered(Plan({{kLoopback, false}}, false));
        TScanPlan plan = Plan({{kLoopback, false}, {kSilentAddress, false}}, false);
        plan.Retries = 2;
        TCollector events;
        TScanListings listings;
        RunScan(plan, events, listings);
        return std::to_string(events.Agents.size()) + " agent(s), " + std::to_string(events.Sent) +
               " request(s) sent, " + std::to_string(events.Failures.size()) + " failure(s)" +
               (first.rfind('{', 0) == 0 ? "" : " " + first + agent.Error());
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result, "1 agent(s), 4 request(s) sent, 0 failure(s)");
}

// A datagram socket of the system bound to `address` (host byte order) port `port`; `transparent`:
// the address need not be the host's (IP_TRANSPARENT, for root).
TRawSocket BoundSocket(std::uint32_t address, std::uint16_t port, bool transparent = false) {
    const TRawSocket handle = RawSocket(AF_INET);
    const int on = 1;
    if (transparent) {
        ::setsockopt(handle, IPPROTO_IP, IP_TRANSPARENT, &on, sizeof on);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    local.sin_port = htons(port);
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        RawClose(handle);
        return kNoRawSocket;
    }
    return handle;
}

// The datagrams waiting on the socket, read; never waits.
int Drain(TRawSocket handle) {
    int count = 0;
    char octet = 0;
    while (RawWaitReadable(handle, 0) && ::recv(handle, &octet, 1, 0) >= 0) {
        ++count;
    }
    return count;
}

// An agent that answered a broadcast before the next broadcast went (as --local sends one per
// link) is reported once that one's wait is over, while the scan still waits for a silent unicast
// target, not at the scan's end.
TEST(ScanEngine, AnAgentOfABroadcastIsReportedOnceTheBroadcastsWaitIsOver) {
    constexpr int kRetries = 3;
    const auto result = RunInNetworkNamespace([] {
        TScratchAgent agent("127.0.0.1:161", "rocommunity merlak\n");
        const std::string first = ScanUntilAnswered(Plan({{kLoopback, false}}, false));
        if (first.rfind('{', 0) != 0) {
            return first + agent.Error();
        }
        const TRawSocket silent = BoundSocket(kSilentAddress, kAgentPort);
        // Addresses taken as broadcasts: asked once, answers taken from anyone for WaitMs.
        TScanPlan plan = Plan({{kLoopback, true}, {kNobody, true}, {kSilentAddress, false}}, false);
        plan.Retries = kRetries;
        TCollector events;
        TScanListings listings;
        int heard = 0;
        events.OnAgent = [&] { heard += Drain(silent); };
        RunScan(plan, events, listings);
        RawClose(silent);
        return std::to_string(events.Agents.size()) + " agent(s), reported " +
               (heard <= kRetries ? "before" : "after") + " the silent target's last request";
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result, "1 agent(s), reported before the silent target's last request");
}

// What a version 1 agent answers to the window's request: community merlak, request-id 0.
constexpr std::uint8_t kSysDescrReply[] = {
    0x30, 0x2c,                                                  // message, 44 octets
    0x02, 0x01, 0x00,                                            // version 1
    0x04, 0x06, 'm',  'e',  'r',  'l',  'a',  'k',               // community
    0xa2, 0x1f,                                                  // GetResponse, 31 octets
    0x02, 0x01, 0x00,                                            // request-id 0
    0x02, 0x01, 0x00, 0x02, 0x01, 0x00,                          // no error, index 0
    0x30, 0x14, 0x30, 0x12,                                      // one binding
    0x06, 0x08, 0x2b, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // sysDescr.0
    0x04, 0x06, 'f',  'o',  'r',  'g',  'e',  'd',               // "forged"
};

// On the namespace's link (198.18.0.1/24), where nobody answers ARP: each MAC lookup waits its
// whole timeout.
constexpr std::uint32_t kFirstUnowned = 0xC612000A;  // 198.18.0.10
constexpr int kUnownedCount = 10;
constexpr int kUnownedWaitMs = 1000;

// Answers from addresses of the link that nobody owns, each looked up for a whole second: the
// loop goes on reading meanwhile, so that no answer is timed later than it came.
TEST(ScanEngine, LookupsOfNeighboursNobodyOwnsNeitherStallNorDelayTheAnswers) {
    const auto result = RunInNetworkNamespace([] {
        TScanPlan plan = Plan({}, false);
        for (int i = 0; i < kUnownedCount; ++i) {
            plan.Targets.push_back(
                {THostAddress::Ipv4(kFirstUnowned + static_cast<std::uint32_t>(i)),
                 TDelivery::Unicast});
        }
        // Asked last: its request tells the answering thread that every address was asked, and
        // from which port.
        plan.Targets.push_back({THostAddress::Ipv4(kLoopback), TDelivery::Unicast});
        plan.Retries = 0;
        plan.WaitMs = kUnownedWaitMs;
        const TRawSocket listener = BoundSocket(kLoopback, kAgentPort);
        std::thread answers([listener] {
            if (!RawWaitReadable(listener, kUnownedWaitMs)) {
                return;
            }
            char octet = 0;
            sockaddr_in scanner{};
            socklen_t length = sizeof scanner;
            ::recvfrom(listener, &octet, 1, 0, reinterpret_cast<sockaddr*>(&scanner), &length);
            for (int i = 0; i < kUnownedCount; ++i) {
                const TRawSocket forged =
                    BoundSocket(kFirstUnowned + static_cast<std::uint32_t>(i), kAgentPort, true);
                ::sendto(forged, kSysDescrReply, sizeof kSysDescrReply, 0,
                         reinterpret_cast<const sockaddr*>(&scanner), length);
                RawClose(forged);
            }
        });
        TCollector events;
        TScanListings listings;
        RunScan(plan, events, listings);
        answers.join();
        RawClose(listener);
        int late = 0;
        for (const TAgentRecord& agent : events.Agents) {
            late += agent.RttMs.value_or(kUnownedWaitMs) >= kUnownedWaitMs ? 1 : 0;
        }
        return std::to_string(events.Agents.size()) + " agent(s), " + std::to_string(late) +
               " timed later than the wait";
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result, std::to_string(kUnownedCount) + " agent(s), 0 timed later than the wait");
}

struct TFailureCase {
    const char* Name;
    const char* Setup;  // a shell command run in the namespace first
    std::string Community;
    std::uint32_t FirstTarget;
    const char* Expected;  // the only failure reported
};

// Eight targets that fail alike make one report, in the system's own words.
TEST(ScanEngine, RequestsTheSystemRefusesAreReportedOncePerCause) {
    const TFailureCase cases[] = {
        {"no route", "ip route del default", "merlak", 0xC613FF01,  // 198.19.255.1
         "198.19.255.1 10051 Network is unreachable"},
        {"longer than a datagram", "true", std::string(70000, 'x'), kLoopback, "127.0.0.1 0 "},
    };
    for (const TFailureCase& failure : cases) {
        SCOPED_TRACE(failure.Name);
        const auto result = RunInNetworkNamespace([&failure] {
            if (std::system(failure.Setup) != 0) {
                return std::string("cannot run: ") + failure.Setup;
            }
            TScanPlan plan = Plan({}, false);
            plan.Communities = {failure.Community};
            for (std::uint32_t i = 0; i < 8; ++i) {
                plan.Targets.push_back(
                    {THostAddress::Ipv4(failure.FirstTarget + i), TDelivery::Unicast});
            }
            TCollector events;
            TScanListings listings;
            RunScan(plan, events, listings);
            std::string failures;
            for (const std::string& line : events.Failures) {
                failures += (failures.empty() ? "" : " | ") + line;
            }
            return failures;
        });
        if (!result) {
            GTEST_SKIP() << "network namespaces need root";
        }
        EXPECT_EQ(*result, failure.Expected);
    }
}

}  // namespace
