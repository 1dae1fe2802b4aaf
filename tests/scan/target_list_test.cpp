#include "scan/target_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/scan/test_text.h"
#include "tests/transport/socket_test_support.h"
#ifndef _WIN32
#include "tests/transport/network_namespace.h"
#endif

namespace {

constexpr std::uint32_t kLocalBroadcast = 0xC61200FFu;  // 198.18.0.255

// Each address, with "*" after a broadcast, separated by spaces.
std::string Describe(const std::vector<TTarget>& targets) {
    std::string text;
    for (const TTarget& target : targets) {
        text +=
            (text.empty() ? "" : " ") + DottedText(target.Address) + (target.Broadcast ? "*" : "");
    }
    return text;
}

TEST(ExpandTargets, GoodTargets) {
    struct TCase {
        std::vector<std::string> Targets;
        const char* Expected;
    };
    const TCase cases[] = {
        {{"255.255.255.255"}, "255.255.255.255*"},
        {{"198.18.0.255", "198.18.1.255"}, "198.18.0.255* 198.18.1.255"},
        // Next to 0.0.0.0 and the multicast block, which no agent answers from.
        {{"0.0.0.1", "223.255.255.255", "240.0.0.0"}, "0.0.0.1 223.255.255.255 240.0.0.0"},
        {{"0.0.0.0/30"}, "0.0.0.1 0.0.0.2"},
        // Duplicates go, the first occurrence keeps its place.
        {{"198.18.0.2", "198.18.0.1", "198.18.0.2"}, "198.18.0.2 198.18.0.1"},
        {{"198.18.0.9", "198.18.0.8/30"}, "198.18.0.9 198.18.0.10"},
        // Host bits are ignored; below a /31 the network and broadcast addresses are left out.
        {{"198.18.0.7/30"}, "198.18.0.5 198.18.0.6"},
        {{"198.18.0.8/31"}, "198.18.0.8 198.18.0.9"},
        {{"198.18.0.8/32"}, "198.18.0.8"},
        {{"255.255.255.254/31"}, "255.255.255.254 255.255.255.255*"},
        {{"255.255.255.255/32"}, "255.255.255.255*"},
        {{"198.18.0.254/31"}, "198.18.0.254 198.18.0.255*"},
        // The loopback name needs no lookup.
        {{"localhost", "LocalHost"}, "127.0.0.1"},
        {{"localhost", "127.0.0.1/32"}, "127.0.0.1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Targets, ", "));
        EXPECT_EQ(Describe(ExpandTargets(c.Targets, {kLocalBroadcast}, false)), c.Expected);
    }
}

TEST(ExpandTargets, ASixteenIsSweptInAscendingOrder) {
    for (const char* block : {"198.18.0.0/16", "198.18.77.3/16"}) {
        SCOPED_TRACE(block);
        const std::vector<TTarget> targets = ExpandTargets({block}, {kLocalBroadcast}, false);
        ASSERT_EQ(targets.size(), 65534u);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            ASSERT_EQ(targets[i].Address, 0xC6120001u + i);
            ASSERT_EQ(targets[i].Broadcast, targets[i].Address == kLocalBroadcast);
        }
    }
}

TEST(ExpandTargets, BadTargetsRaiseANamingMessage) {
    struct TCase {
        std::string Target;
        const char* Message;
        bool French = false;
    };
    const TCase cases[] = {
        {"", "malformed address \"\""},
        {"198.18.0", "malformed address \"198.18.0\""},
        {"198.18.0.1.2", "malformed address \"198.18.0.1.2\""},
        {"198.18.0.256", "malformed address \"198.18.0.256\""},
        {"198.18.0.01", "malformed address \"198.18.0.01\""},
        {"+198.18.0.1", "malformed address \"+198.18.0.1\""},
        {"198.18.-0.1", "malformed address \"198.18.-0.1\""},
        {"198..0.1", "malformed address \"198..0.1\""},
        {" 198.18.0.1", "malformed address \" 198.18.0.1\""},
        {"198.18.0.1 ", "malformed address \"198.18.0.1 \""},
        {"198.18.0.1.", "malformed address \"198.18.0.1.\""},
        {"3323068417", "malformed address \"3323068417\""},
        {"0xC6.18.0.1", "malformed address \"0xC6.18.0.1\""},
        {"0xC6120001", "malformed address \"0xC6120001\""},
        {"host..example", "malformed address \"host..example\""},
        {"host name", "malformed address \"host name\""},
        {"198.18.0.1/", "malformed block \"198.18.0.1/\""},
        {"/24", "malformed block \"/24\""},
        {"198.18.0/24", "malformed block \"198.18.0/24\""},
        {"localhost/24", "malformed block \"localhost/24\""},
        {"198.18.0.1/2x", "malformed block \"198.18.0.1/2x\""},
        {"198.18.0.1/-1", "malformed block \"198.18.0.1/-1\""},
        {"198.18.0.1/024", "malformed block \"198.18.0.1/024\""},
        {"198.18.0.1/24/8", "malformed block \"198.18.0.1/24/8\""},
        {"198.18.0.1/33", "prefix length outside 0 to 32 in \"198.18.0.1/33\""},
        {"198.18.0.1/99999999999", "prefix length outside 0 to 32 in \"198.18.0.1/99999999999\""},
        {"198.18.0.1/15", "block \"198.18.0.1/15\" is larger than a /16 (65,536 addresses)"},
        {"0.0.0.0/0", "block \"0.0.0.0/0\" is larger than a /16 (65,536 addresses)"},
        // No agent answers from 0.0.0.0 or a multicast address: a request there lists nothing.
        {"0.0.0.0",
         "target \"0.0.0.0\" stands for 0.0.0.0, from which no agent can answer (0.0.0.0 or "
         "multicast 224.0.0.0/4)"},
        {"0.0.0.0/32",
         "target \"0.0.0.0/32\" stands for 0.0.0.0, from which no agent can answer (0.0.0.0 or "
         "multicast 224.0.0.0/4)"},
        {"0.0.0.0/31",
         "target \"0.0.0.0/31\" stands for 0.0.0.0, from which no agent can answer (0.0.0.0 or "
         "multicast 224.0.0.0/4)"},
        {"224.0.0.1",
         "target \"224.0.0.1\" stands for 224.0.0.1, from which no agent can answer (0.0.0.0 or "
         "multicast 224.0.0.0/4)"},
        {"239.255.255.255",
         "target \"239.255.255.255\" stands for 239.255.255.255, from which no agent can answer "
         "(0.0.0.0 or multicast 224.0.0.0/4)"},
        {"224.0.0.0/24",
         "target \"224.0.0.0/24\" stands for 224.0.0.1, from which no agent can answer (0.0.0.0 "
         "or multicast 224.0.0.0/4)"},
        {"239.1.0.0/16",
         "target \"239.1.0.0/16\" stands for 239.1.0.1, from which no agent can answer (0.0.0.0 "
         "or multicast 224.0.0.0/4)"},
        // The same messages in French.
        {"198.18.0.256", "adresse mal formée « 198.18.0.256 »", true},
        {"198.18.0.1/", "bloc mal formé « 198.18.0.1/ »", true},
        {"198.18.0.1/33", "longueur de préfixe hors de 0 à 32 dans « 198.18.0.1/33 »", true},
        {"198.18.0.1/8", "le bloc « 198.18.0.1/8 » dépasse un /16 (65 536 adresses)", true},
        {"224.0.0.251",
         "la cible « 224.0.0.251 » désigne 224.0.0.251, d'où aucun agent ne peut répondre "
         "(0.0.0.0 ou multicast 224.0.0.0/4)",
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        // The bad target comes after a good one: nothing of the list is returned.
        ExpectRaises<ETargetError>(
            [&] {
                ExpandTargets({"198.18.0.1", c.Target}, {}, c.French);
            },
            c.Message);
    }
}

#ifndef _WIN32
// Linux alone: a network namespace with a hosts file and a resolver of its own.

// The expansion's outcome as text, for the parent process to compare.
std::string Outcome(const std::vector<std::string>& targets, bool french) {
    try {
        return Describe(ExpandTargets(targets, {0xC61207FFu}, french));
    } catch (const ETargetError& e) {
        return e.Message();
    }
}

TEST(ExpandTargets, NamesResolveThroughTheSystemAndUnknownOnesAreRefused) {
    const auto result = RunInNetworkNamespace([] {
        if (!OverlayFile("/etc/hosts", "198.18.7.9 agent-one.test\n198.18.7.255 lab-broadcast\n")) {
            return std::string("hosts file could not be replaced");
        }
        std::string outcomes = Outcome({"agent-one.test", "198.18.7.9", "lab-broadcast"}, false);
        for (const std::uint8_t rcode : {kRcodeNameError, kRcodeServerFailure}) {
            outcomes += WithResolver(rcode, [] {
                return " | " + Outcome({"agent-one.test", "nowhere.invalid"}, false) + " | " +
                       Outcome({"nowhere.invalid"}, true);
            });
        }
        return outcomes;
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result,
              "198.18.7.9 198.18.7.255*"
              " | cannot resolve host name \"nowhere.invalid\" (Name or service not known)"
              " | nom d'hôte introuvable « nowhere.invalid » (Name or service not known)"
              " | cannot resolve host name \"nowhere.invalid\" (Temporary failure in name "
              "resolution)"
              " | nom d'hôte introuvable « nowhere.invalid » (Temporary failure in name "
              "resolution)");
}

// A name with several addresses stands for each of them; one that stands for an address no agent
// can answer from is refused, like that address.
TEST(ExpandTargets, ANameStandsForEveryAddressItHas) {
    const auto result = RunInNetworkNamespace([] {
        if (!OverlayFile("/etc/hosts",
                         "198.18.7.9 agents.test\n"
                         "198.18.7.12 agents.test\n"
                         "198.18.7.10 agents.test\n"
                         "198.18.7.10 agent-ten.test\n"
                         "0.0.0.0 nowhere.test\n"
                         "198.18.7.20 mixed.test\n"
                         "224.0.0.251 mixed.test\n")) {
            return std::string("hosts file could not be replaced");
        }
        return WithResolver(kRcodeNameError, [] {
            return Outcome({"agents.test", "agent-ten.test"}, false) + " | " +
                   Outcome({"nowhere.test"}, false) + " | " + Outcome({"mixed.test"}, true);
        });
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result,
              "198.18.7.9 198.18.7.12 198.18.7.10"
              " | target \"nowhere.test\" stands for 0.0.0.0, from which no agent can answer "
              "(0.0.0.0 or multicast 224.0.0.0/4)"
              " | la cible « mixed.test » désigne 224.0.0.251, d'où aucun agent ne peut répondre "
              "(0.0.0.0 ou multicast 224.0.0.0/4)");
}
#endif

}  // namespace
