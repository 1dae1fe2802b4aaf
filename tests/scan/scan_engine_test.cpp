// The scan loop against a real agent on 127.0.0.1:161, inside a network namespace of the test's
// own: details from an agent that lacks one object, and retries of requests nobody answers.
#include "scan/scan_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scan/record_output.h"
#include "tests/discovery/scratch_agent.h"
#include "tests/transport/network_namespace.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::uint32_t kSilentAddress = 0x7F000002;  // nothing listens there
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
    void AgentKnown(const TAgentRecord& agent) override { Agents.push_back(agent); }
    void SendFailed(const std::string& ip, const std::string& message) override {
        Failures.push_back(ip + " " + message);
    }
    void Progress(const TScanProgress& progress) override { Sent = progress.Sent; }
    void MacLookupFailed(const std::string& reason) override {
        Failures.push_back("MAC " + reason);
    }

    std::vector<TAgentRecord> Agents;
    std::vector<std::string> Failures;
    std::size_t Sent = 0;
};

TScanPlan Plan(std::vector<TScanPlan::TTargetAddress> targets, bool details) {
    TScanPlan plan;
    plan.Targets = std::move(targets);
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
        RunScan(plan, events);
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
        RunScan(plan, events);
        return std::to_string(events.Agents.size()) + " agent(s), " + std::to_string(events.Sent) +
               " request(s) sent, " + std::to_string(events.Failures.size()) + " failure(s)" +
               (first.rfind('{', 0) == 0 ? "" : " " + first + agent.Error());
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result, "1 agent(s), 4 request(s) sent, 0 failure(s)");
}

}  // namespace
