#include "scan/inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scan/agent_fixture.h"

namespace {

TAgentRecord Agent(std::uint32_t last, const std::string& description) {
    TAgentRecord agent =
        DescribedAgent(0xC6120000 | last, "198.18.0." + std::to_string(last), description);
    agent.Mac = "02-00-00-00-00-" + std::to_string(last);
    agent.RttMs = last;  // changes from round to round, and is no change
    return agent;
}

// "+ip", "-ip" or "~ip field field..." for each event.
std::vector<std::string> Describe(const std::vector<TInventoryEvent>& events) {
    std::vector<std::string> lines;
    for (const TInventoryEvent& event : events) {
        const char* mark = event.Kind == TInventoryEvent::TKind::New    ? "+"
                           : event.Kind == TInventoryEvent::TKind::Gone ? "-"
                                                                        : "~";
        std::string line = mark + event.Record.at("ip").get<std::string>();
        for (const std::string& field : event.Changed) {
            line += " " + field;
        }
        lines.push_back(line);
    }
    return lines;
}

using TLines = std::vector<std::string>;

}  // namespace

// New agents, changes, and agents gone only after missing two rounds in a row.
TEST(Inventory, RoundsMakeNewChangedAndGoneEvents) {
    TInventory inventory;
    TAgentRecord printer = Agent(12, "printer");
    printer.Details["sys_up_time"] = "5000";
    const TAgentRecord router = Agent(1, "router");
    EXPECT_EQ(Describe(inventory.Update({printer, router}, 2)),
              (TLines{"+198.18.0.1", "+198.18.0.12"}));
    // One round without the router: not gone yet.
    EXPECT_EQ(Describe(inventory.Update({printer}, 2)), TLines{});
    EXPECT_EQ(inventory.Entries().at("198.18.0.1").Missed, 1);
    // A new firmware and a restart; the router missed its second round.
    TAgentRecord updated = Agent(12, "printer v2");
    updated.Details["sys_up_time"] = "40";
    EXPECT_EQ(Describe(inventory.Update({updated}, 2)),
              (TLines{"-198.18.0.1", "~198.18.0.12 description reboot"}));
    EXPECT_FALSE(inventory.Entries().contains("198.18.0.1"));
    // Back again: new.
    EXPECT_EQ(Describe(inventory.Update({updated, router}, 2)), TLines{"+198.18.0.1"});
}

// A field that a round did not learn (a lost answer, a MAC lookup that failed) is no change, and
// its value of before is kept.
TEST(Inventory, WhatARoundDidNotLearnIsNoChange) {
    TInventory inventory;
    TAgentRecord agent = Agent(11, "agent");
    agent.EngineID =
        "\x80\x00\x1F\x88\x04"
        "d1";
    agent.EngineBoots = 3;
    inventory.Update({agent}, 2);
    TAgentRecord quiet = agent;
    quiet.Mac.clear();
    quiet.EngineID.reset();
    quiet.EngineBoots.reset();
    EXPECT_EQ(Describe(inventory.Update({quiet}, 2)), TLines{});
    EXPECT_EQ(inventory.Entries().at("198.18.0.11").Record.at("mac"), "02-00-00-00-00-11");
    TAgentRecord rebooted = agent;
    rebooted.EngineBoots = 4;
    rebooted.Community = "public";
    EXPECT_EQ(Describe(inventory.Update({rebooted}, 2)), TLines{"~198.18.0.11 community reboot"});
}

TEST(Inventory, TheStateTextReadsBackAndBadTextsAreRefused) {
    TInventory inventory;
    inventory.Update({Agent(11, "one"), Agent(12, "caf\xE9")}, 2);
    inventory.Update({Agent(11, "one")}, 2);
    const TInventory read = TInventory::FromStateText(inventory.StateText());
    ASSERT_EQ(read.Entries().size(), 2U);
    for (const auto& [ip, entry] : inventory.Entries()) {
        EXPECT_EQ(read.Entries().at(ip).Record, entry.Record);
        EXPECT_EQ(read.Entries().at(ip).Missed, entry.Missed);
    }
    using TReason = EStateError::TReason;
    const std::string text = inventory.StateText();
    const std::pair<std::string, TReason> cases[] = {
        {"", TReason::Empty},
        {text.substr(0, text.size() / 2), TReason::NotJson},
        {"not json", TReason::NotJson},
        {"[]", TReason::NotAState},
        {R"({"version":2,"agents":[]})", TReason::NotAState},
        {R"({"version":1,"agents":{}})", TReason::NotAState},
        {R"({"version":1,"agents":[{"record":{"mac":"x"},"missed":0}]})", TReason::NotAState},
        {R"({"version":1,"agents":[{"record":{"ip":"198.18.0.1"}}]})", TReason::NotAState},
    };
    for (const auto& [bad, reason] : cases) {
        SCOPED_TRACE(bad);
        try {
            TInventory::FromStateText(bad);
            ADD_FAILURE() << "read";
        } catch (const EStateError& e) {
            EXPECT_EQ(e.Reason(), reason);
        }
    }
}
