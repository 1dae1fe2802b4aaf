// Table walks against stand-in agents of the simulated network, driven by a loop of their own:
// what a walk gives, and how it ends whatever the agent does.
#include "scan/table_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "scan/scan_reply.h"
#include "tests/scan/simulated_network.h"

namespace {

using std::chrono::milliseconds;

constexpr std::uint32_t kAgent = 0xC612000B;  // 198.18.0.11
// ipAddrTable's column of addresses, and the column after it.
constexpr char kAddresses[] = "1.3.6.1.2.1.4.20.1.1";
constexpr char kIndexes[] = "1.3.6.1.2.1.4.20.1.2";

class TCollected : public TWalkRows {
  public:
    void Row(const std::string& oid, const TMIBValue& value) override {
        Rows.push_back(oid + "=" + value.Text);
    }
    void Ended() override { ++Ends; }

    std::vector<std::string> Rows;
    int Ends = 0;
};

// The scan loop reduced to what walks need: a pump, the probes it asks for, and the answers.
class TWalkDriver : private TPumpEvents, public TProbeContext {
  public:
    explicit TWalkDriver(TSimulatedNetwork& network)
        : FNetwork(network), FPump({1000, 1, milliseconds(1000)}, network, network, *this) {}

    void Run() {
        for (FPump.Turn(); !FPump.Idle(); FPump.Turn()) {
            const auto wait = std::chrono::ceil<milliseconds>(FPump.NextEvent() - Now());
            for (const auto& datagram : FNetwork.Receive(std::max(wait, milliseconds(0)))) {
                const TScanReply reply = ReadScanReply(FRecord, datagram.Octets);
                const auto id = FPump.Find(datagram.From, AnswerKey(reply));
                if (id && FProbes[*id]->Take(reply, datagram.From, *this)) {
                    FPump.Answered(*id, datagram.From, Now());
                }
            }
        }
    }

    TAgentRecord& Agent(const THostAddress&) override { return FUnused; }
    void Ask(std::unique_ptr<TProbe> probe) override {
        FPump.Add(probe->Request());
        FProbes.push_back(std::move(probe));
    }
    std::int32_t NewRequestId() override { return FNextID++; }
    void CommunityAnswered(const THostAddress&, const std::string&, std::int32_t) override {}
    TScanClock::TTime Now() const override { return FNetwork.Now(); }
    std::size_t Sent() const { return FPump.Sent(); }

  private:
    void RequestFailed(std::size_t id, int) override { WaitOver(id); }
    void WaitOver(std::size_t id) override { FProbes[id]->GivenUp(*this); }

    TSimulatedNetwork& FNetwork;
    TRequestPump FPump;
    std::vector<std::unique_ptr<TProbe>> FProbes;
    std::int32_t FNextID = 1;
    TMySNMPInfo FRecord{"merlak", 161};
    TAgentRecord FUnused;
};

// An agent with `count` addresses in its table's first column, and a second column after it.
TSimulatedNetwork::TAgent AgentWithAddresses(int count) {
    TSimulatedNetwork::TAgent agent;
    for (int i = 1; i <= count; ++i) {
        const std::string address =
            "198.19." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        agent.Objects[std::string(kAddresses) + "." + address] = {address, 0x40, {}};
        agent.Objects[std::string(kIndexes) + "." + address] = {std::to_string(i), 0x02, {}};
    }
    agent.Objects["1.3.6.1.2.1.4.21.1.1.0.0.0.0"] = {"0.0.0.0", 0x40, {}};
    return agent;
}

struct TWalkResult {
    std::vector<std::string> Rows;
    int Ends;
    std::size_t Sent;
};

TWalkResult Walk(TSimulatedNetwork::TAgent agent, std::int32_t version, const char* root,
                 const TWalkLimits& limits = {}) {
    TSimulatedNetwork network;
    network.AddAgent(kAgent, std::move(agent));
    TWalkDriver driver(network);
    TCollected rows;
    StartWalk(driver, THostAddress::Ipv4(kAgent), "merlak", version, root, rows, limits);
    driver.Run();
    return {rows.Rows, rows.Ends, driver.Sent()};
}

}  // namespace

// The whole column, in the agent's order, and nothing after it: by GetNext in version 1, by
// GetBulk in 2c, which takes fewer requests.
TEST(TableWalk, GivesTheSubtreeInOrderThenEnds) {
    const std::vector<std::string> expected = {"1.3.6.1.2.1.4.20.1.1.198.19.0.1=198.19.0.1",
                                               "1.3.6.1.2.1.4.20.1.1.198.19.0.2=198.19.0.2",
                                               "1.3.6.1.2.1.4.20.1.1.198.19.0.10=198.19.0.10"};
    TSimulatedNetwork::TAgent agent = AgentWithAddresses(2);
    agent.Objects[std::string(kAddresses) + ".198.19.0.10"] = {"198.19.0.10", 0x40, {}};
    const TWalkResult v1 = Walk(agent, 0, kAddresses);
    EXPECT_EQ(v1.Rows, expected);
    EXPECT_EQ(v1.Ends, 1);
    EXPECT_EQ(v1.Sent, 4U);  // three rows and the one past them
    const TWalkResult v2c = Walk(agent, 1, kAddresses, {.Repetitions = 2});
    EXPECT_EQ(v2c.Rows, expected);
    EXPECT_EQ(v2c.Ends, 1);
    EXPECT_EQ(v2c.Sent, 2U);
    // At the end of everything the agent holds: noSuchName in version 1, endOfMibView in 2c.
    for (const std::int32_t version : {0, 1}) {
        const TWalkResult last = Walk(agent, version, "1.3.6.1.2.1.4.21");
        EXPECT_EQ(last.Rows, std::vector<std::string>{"1.3.6.1.2.1.4.21.1.1.0.0.0.0=0.0.0.0"});
        EXPECT_EQ(last.Ends, 1);
    }
}

// What a broken or hostile agent does ends the walk, once.
TEST(TableWalk, EndsWhateverTheAgentDoes) {
    TSimulatedNetwork::TAgent looping = AgentWithAddresses(3);
    looping.Loops = true;
    const TWalkResult loop = Walk(looping, 1, kAddresses);
    EXPECT_TRUE(loop.Rows.empty());
    EXPECT_EQ(loop.Ends, 1);

    const TWalkResult capped = Walk(AgentWithAddresses(1000), 1, kAddresses, {.Rows = 120});
    EXPECT_EQ(capped.Rows.size(), 120U);
    EXPECT_EQ(capped.Ends, 1);
    EXPECT_EQ(capped.Sent, 3U);

    TSimulatedNetwork::TAgent slow = AgentWithAddresses(1000);
    slow.Delay = milliseconds(100);
    const TWalkResult timed =
        Walk(slow, 0, kAddresses, {.Time = milliseconds(350), .Repetitions = 1});
    EXPECT_EQ(timed.Rows.size(), 4U);
    EXPECT_EQ(timed.Ends, 1);

    TSimulatedNetwork::TAgent otherCommunity = AgentWithAddresses(3);
    otherCommunity.Community = "public";
    const TWalkResult silent = Walk(otherCommunity, 1, kAddresses);
    EXPECT_TRUE(silent.Rows.empty());
    EXPECT_EQ(silent.Ends, 1);
    EXPECT_EQ(silent.Sent, 2U);  // asked again once, then given up
}
