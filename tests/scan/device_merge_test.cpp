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

// An IPv6 record and another with its MAC on the same link are one host, led by its IPv4 record
// whichever came first; the same MAC on another link, or on IPv4 records alone, says nothing.
TEST(MergeDevices, AHostOfBothFamiliesByItsMacOnOneLink) {
    const auto agent = [](const char* ip, const char* mac, std::uint32_t link) {
        TAgentRecord record;
        const std::string text = ip;
        const std::size_t percent = text.find('%');
        const THostAddress address = *THostAddress::Parse(text.substr(0, percent));
        record.Address =
            percent == std::string::npos ? address : THostAddress::Ipv6(address.Ipv6Octets(), link);
        record.Ip = ip;
        record.Mac = mac;
        record.MacLink = link;
        return record;
    };
    const std::vector<TAgentRecord> records{
        agent("fe80::611%2", "02-00-00-00-06-11", 2),
        agent("198.18.0.11", "02-00-00-00-06-11", 2),
        agent("fd00:198:18::11", "02-00-00-00-06-11", 2),
        agent("198.18.2.11", "02-00-00-00-06-11", 3),
        // One MAC for many IPv4 addresses: proxy ARP, or a host of many addresses.
        agent("198.18.0.21", "02-00-00-00-06-21", 2),
        agent("198.18.0.22", "02-00-00-00-06-21", 2),
        // No MAC known: nothing to match.
        agent("fd00:198:18::31", "", 0),
        agent("198.18.0.31", "", 0),
    };
    std::vector<std::string> devices;
    for (const TAgentRecord& device : MergeDevices(records)) {
        std::string line = device.Ip + ":";
        for (const THostAddress& address : device.Addresses) {
            line += " " + address.Text();
        }
        devices.push_back(line);
    }
    EXPECT_EQ(devices, (std::vector<std::string>{
                           "198.18.0.11: 198.18.0.11 fd00:198:18::11 fe80::611",
                           "198.18.2.11: 198.18.2.11",
                           "198.18.0.21: 198.18.0.21",
                           "198.18.0.22: 198.18.0.22",
                           "fd00:198:18::31: fd00:198:18::31",
                           "198.18.0.31: 198.18.0.31",
                       }));
}
