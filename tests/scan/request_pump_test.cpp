#include "scan/request_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "scan/probe.h"
#include "tests/scan/pump_stand_ins.h"

namespace {

THostAddress Ipv6(const char* text, std::uint32_t scope = 0) {
    return THostAddress::Ipv6(THostAddress::Parse(text)->Ipv6Octets(), scope);
}

}  // namespace

// The window's requests all carry request-id 0: an answer to a broadcast or a multicast is told
// apart by its sender's family and link, so that an agent is found by what reached it.
TEST(RequestPump, AnAnswerToManyIsOfTheRequestsFamilyAndLink) {
    TSetClock clock;
    TSinkPort port;
    TNoEvents events;
    TRequestPump pump({1000, 1, std::chrono::milliseconds(1000)}, clock, port, events);
    const std::string key = RequestKey(0, 0, "merlak");
    const std::size_t broadcast =
        pump.Add({THostAddress::Ipv4(0xFFFFFFFF), TDelivery::Broadcast, 0, "", key});
    const std::size_t link2 = pump.Add({Ipv6("ff02::1", 2), TDelivery::Multicast, 1, "", key});
    const std::size_t link3 = pump.Add({Ipv6("ff02::1", 3), TDelivery::Multicast, 2, "", key});
    clock.At += std::chrono::seconds(1);
    pump.Turn();

    struct TCase {
        THostAddress From;
        std::optional<std::size_t> Request;
    };
    const TCase cases[] = {
        {THostAddress::Ipv4(0xC612000B), broadcast},
        {Ipv6("fe80::611", 2), link2},
        {Ipv6("fe80::641", 3), link3},
        {Ipv6("fe80::611", 4), std::nullopt},
        // A global sender says nothing of its link: the first multicast takes it.
        {Ipv6("fd00:198:18::11"), link2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From.Text() + "%" + std::to_string(c.From.ScopeId()));
        EXPECT_EQ(pump.Find(c.From, key), c.Request);
    }
    // An IPv4 agent is complete whatever the multicasts still wait for; an agent of link 3 only
    // while that link's multicast does.
    pump.Answered(broadcast, THostAddress::Ipv4(0xC612000B), clock.Now());
    EXPECT_FALSE(pump.Pending(THostAddress::Ipv4(0xC612000B)));
    pump.Answered(link3, Ipv6("fe80::641", 3), clock.Now());
    EXPECT_FALSE(pump.Pending(Ipv6("fe80::641", 3)));
    EXPECT_TRUE(pump.Pending(Ipv6("fe80::611", 2)));
}
