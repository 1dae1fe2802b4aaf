#include "scan/device_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scan/agent_fixture.h"

namespace {

// "ip: addresses" of each device, in the order given, the addresses by their last two octets.
std::vector<std::string> Devices(const std::vector<TAgentRecord>& records) {
    std::vector<std::string> lines;
    for (const TAgentRecord& device : MergeDevices(records)) {
        std::string line = device.Ip + ":";
        for (const THostAddress& host : device.Addresses) {
            const std::uint32_t address = host.Ipv4Value();
            line +=
                " " + std::to_string(address >> 8 & 0xFF) + "." + std::to_string(address & 0xFF);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// A record that lists another's address among its own, or that shares its engine ID, is the same
// device, even through a third record; the first record of a device stays its face, its
// neighbours in the order of its ports.
TEST(MergeDevices, OneRecordPerDevice) {
    TAgentRecord agent = DescribedAgent(0xC612000B, "198.18.0.11", "agent");
    TAgentRecord routerInside = DescribedAgent(0xC6120101, "198.18.1.1", "router");
    routerInside.Versions = {"2c"};
    TAgentRecord router = DescribedAgent(0xC6120001, "198.18.0.1", "router");
    router.Addresses = {V4(0xC6120001), V4(0xC6120101)};
    router.Neighbours = {{V4(0xC6120102), "rb", 3}, {V4(0xC612000B), "c1", 2}};
    TAgentRecord viaEngine = DescribedAgent(0xC6120201, "198.18.2.1", "");
    viaEngine.Description.reset();
    viaEngine.EngineID = "\x80\x00\x1F\x88\x04r1";
    routerInside.EngineID = viaEngine.EngineID;
    // Empty engine IDs say nothing of who answered.
    TAgentRecord noEngine1 = DescribedAgent(0xC6120021, "198.18.0.33", "a");
    noEngine1.EngineID = "";
    TAgentRecord noEngine2 = DescribedAgent(0xC6120022, "198.18.0.34", "b");
    noEngine2.EngineID = "";

    const std::vector<TAgentRecord> records{agent,     routerInside, router,
                                            viaEngine, noEngine1,    noEngine2};
    EXPECT_EQ(Devices(records),
              (std::vector<std::string>{"198.18.0.11: 0.11", "198.18.1.1: 0.1 1.1 2.1",
                                        "198.18.0.33: 0.33", "198.18.0.34: 0.34"}));
    const TAgentRecord merged = MergeDevices(records)[1];
    EXPECT_EQ(merged.Versions, (std::set<std::string>{"1", "2c"}));
    EXPECT_EQ(merged.Neighbours,
              (std::vector<TLldpNeighbour>{{V4(0xC612000B), "c1", 2}, {V4(0xC6120102), "rb", 3}}));
    EXPECT_EQ(merged.Description->Octets, "router");
}
