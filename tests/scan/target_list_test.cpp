/*
 * Tests ExpandTargets, which turns a list of target strings (addresses, CIDR blocks, host names
 * and zoned IPv6 addresses) under a set of target rules into an ordered, duplicate-free list of
 * targets. Each target is marked unicast, broadcast or multicast, or the call raises ETargetError
 * naming the bad target in English or French. kRules supplies the one local broadcast address and
 * two IPv6 interfaces, eth0 as scope 2 and wlan0 as scope 3, and Keeping narrows those rules to
 * one family. Describe flattens a result to one string per case. The tests at the end run only off
 * Windows, each in a network namespace with its own hosts file and, through WithResolver, a
 * resolver answering with a chosen response code.
 */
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

// Builds a scoped IPv6 address from text and an interface index. The text must parse, since the
// result of Parse is dereferenced unchecked. The indexes given here, 2 and 3, are what zones
// written by name turn into in the cases below.
THostAddress LinkLocal(const char* text, std::uint32_t index) {
    return THostAddress::Ipv6(THostAddress::Parse(text)->Ipv6Octets(), index);
}

// Two IPv6 links, interfaces 2 and 3.
const TTargetRules kRules{{kLocalBroadcast},
                          {{"eth0", LinkLocal("fe80::ff:fe00:2", 2), {}},
                           {"wlan0", LinkLocal("fe80::ff:fe00:3", 3), {}}}};

// A copy of kRules with only its families changed, so the -4 and -6 cases keep the same broadcast
// and interfaces.
TTargetRules Keeping(TIpFamilies families) {
    TTargetRules rules = kRules;
    rules.Families = families;
    return rules;
}

// Each address with its scope's number, "*" after a broadcast and "~" after a multicast,
// separated by spaces.
std::string Describe(const std::vector<TTarget>& targets) {
    // The string is built in target order, so order and duplicate removal show in it: ff02::1 on
    // eth0 prints as "ff02::1%2~", and a scope of 0 prints no '%' part.
    std::string text;
    for (const TTarget& target : targets) {
        const THostAddress& address = target.Address;
        text += (text.empty() ? "" : " ") + address.Text() +
                (address.ScopeId() != 0 ? "%" + std::to_string(address.ScopeId()) : "") +
                (target.Delivery == TDelivery::Broadcast   ? "*"
                 : target.Delivery == TDelivery::Multicast ? "~"
                                                           : "");
    }
    return text;
}

TEST(ExpandTargets, GoodTargets) {
    struct TCase {
        std::vector<std::string> Targets;
        const char* Expected;
    };
    // Each case passes its whole list in one call, so duplicates across entries and the place of
    // first occurrences are checked, as well as each expansion.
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
        // The loopback name needs no lookup, in either family.
        {{"localhost", "LocalHost"}, "127.0.0.1 ::1"},
        {{"localhost", "127.0.0.1/32"}, "127.0.0.1 ::1"},
        // IPv6, written in RFC 5952's text whatever the case or the zeros typed.
        {{"FD00:198:18:0::11", "fd00:198:18::11", "::1"}, "fd00:198:18::11 ::1"},
        {{"fd00:198:18::/126"}, "fd00:198:18:: fd00:198:18::1 fd00:198:18::2 fd00:198:18::3"},
        // A zone names a link by its interface's name or number.
        {{"fe80::5%eth0", "fe80::5%2", "fe80::5%wlan0"}, "fe80::5%2 fe80::5%3"},
        {{"fe80::%wlan0/127"}, "fe80::%3 fe80::1%3"},
        {{"ff02::1%eth0", "ff02::1%3"}, "ff02::1%2~ ff02::1%3~"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(Join(c.Targets, ", "));
        // The last argument chooses French messages; it is false here since no case raises.
        EXPECT_EQ(Describe(ExpandTargets(c.Targets, kRules, false)), c.Expected);
    }
}

TEST(ExpandTargets, MinusFourAndMinusSixKeepToOneFamily) {
    // With -4, localhost yields only its IPv4 loopback; with -6 it yields only ::1, while a zoned
    // link-local address still takes its interface's number.
    EXPECT_EQ(Describe(ExpandTargets({"localhost"}, Keeping(TIpFamilies::Ipv4Only), false)),
              "127.0.0.1");
    EXPECT_EQ(Describe(ExpandTargets({"localhost", "fe80::1%eth0"}, Keeping(TIpFamilies::Ipv6Only),
                                     false)),
              "::1 fe80::1%2");
    struct TCase {
        std::string Target;
        TIpFamilies Families;
        const char* Message;
        bool French = false;
    };
    // Targets of the excluded family are refused rather than dropped; the last case shows the
    // French wording chosen by the flag.
    const TCase cases[] = {
        {"fd00::1", TIpFamilies::Ipv4Only, "target \"fd00::1\" is not IPv4, which -4 keeps to"},
        {"ff02::1%eth0", TIpFamilies::Ipv4Only,
         "target \"ff02::1%eth0\" is not IPv4, which -4 keeps to"},
        {"198.18.0.1", TIpFamilies::Ipv6Only,
         "target \"198.18.0.1\" is not IPv6, which -6 keeps to"},
        {"198.18.0.0/30", TIpFamilies::Ipv6Only,
         "la cible « 198.18.0.0/30 » n'est pas en IPv6, auquel -6 se limite", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Target);
        ExpectRaises<ETargetError>(
            [&] { ExpandTargets({c.Target}, Keeping(c.Families), c.French); }, c.Message);
    }
}

TEST(ExpandTargets, ASixteenIsSweptInAscendingOrder) {
    for (const char* block : {"198.18.0.0/16", "198.18.77.3/16"}) {
        SCOPED_TRACE(block);
        const std::vector<TTarget> targets = ExpandTargets({block}, kRules, false);
        // That is 65,536 addresses less the block's network and broadcast addresses.
        ASSERT_EQ(targets.size(), 65534u);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const std::uint32_t address = 0xC6120001u + static_cast<std::uint32_t>(i);
            ASSERT_EQ(targets[i].Address, THostAddress::Ipv4(address));
            ASSERT_EQ(targets[i].Delivery,
                      address == kLocalBroadcast ? TDelivery::Broadcast : TDelivery::Unicast);
        }
    }
}

TEST(ExpandTargets, AnIpv6OneHundredTwelveIsSweptWhole) {
    const std::vector<TTarget> targets = ExpandTargets({"fd00:198:18::1:0/112"}, kRules, false);
    // An IPv6 /112 is kept whole, 65,536 targets, with no network or broadcast address left out; a
    // /111 is refused in the cases further down.
    ASSERT_EQ(targets.size(), 65536u);
    EXPECT_EQ(targets.front().Address.Text(), "fd00:198:18::1:0");
    // Index 0x1234 lands on the address whose last group is 1234, so the order rises by one per
    // target.
    EXPECT_EQ(targets[0x1234].Address.Text(), "fd00:198:18::1:1234");
    EXPECT_EQ(targets.back().Address.Text(), "fd00:198:18::1:ffff");
}

TEST(ExpandTargets, BadTargetsRaiseANamingMessage) {
    struct TCase {
        std::string Target;
        const char* Message;
        bool French = false;
    };
    // A prefix too large for an integer, such as 99999999999, still reads as out of range rather
    // than wrapping, and blocks past the size limit are refused whatever their prefix, down to /0.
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
        {"fd00::1/129", "prefix length outside 0 to 128 in \"fd00::1/129\""},
        {"fd00::1/111", "block \"fd00::1/111\" is larger than a /112 (65,536 addresses)"},
        {"fd00::g", "malformed address \"fd00::g\""},
        {"fd00:::1", "malformed address \"fd00:::1\""},
        {"fd00::1::2", "malformed address \"fd00::1::2\""},
        {"1:2:3:4:5:6:7:8:9", "malformed address \"1:2:3:4:5:6:7:8:9\""},
        {"[fd00::1]", "malformed address \"[fd00::1]\""},
        // A zone belongs to an address of one link, and names an IPv6 link of the machine.
        {"fd00::1%eth0", "malformed address \"fd00::1%eth0\""},
        {"198.18.0.1%eth0", "malformed address \"198.18.0.1%eth0\""},
        {"fe80::1%", "malformed address \"fe80::1%\""},
        {"fd00::%eth0/120", "malformed block \"fd00::%eth0/120\""},
        {"fe80::1",
         "link-local address \"fe80::1\" needs the interface of its link, as in fe80::1%eth0"},
        {"ff02::1",
         "link-local address \"ff02::1\" needs the interface of its link, as in fe80::1%eth0"},
        {"fe80::/120",
         "link-local address \"fe80::/120\" needs the interface of its link, as in "
         "fe80::1%eth0"},
        {"fe80::1%eth9", "no IPv6 interface \"eth9\" for \"fe80::1%eth9\""},
        {"fe80::1%4", "no IPv6 interface \"4\" for \"fe80::1%4\""},
        {"fe80::1%02", "no IPv6 interface \"02\" for \"fe80::1%02\""},
        {"fe80::%eth9/120", "no IPv6 interface \"eth9\" for \"fe80::%eth9/120\""},
        {"::",
         "target \"::\" stands for ::, from which no agent can answer (:: or multicast other "
         "than ff02::1)"},
        {"ff02::2%eth0",
         "target \"ff02::2%eth0\" stands for ff02::2, from which no agent can answer (:: or "
         "multicast other than ff02::1)"},
        {"ff05::1",
         "target \"ff05::1\" stands for ff05::1, from which no agent can answer (:: or "
         "multicast other than ff02::1)"},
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
        {"fe80::1",
         "l'adresse de lien local « fe80::1 » demande l'interface de son lien, comme fe80::1%eth0",
         true},
        {"fe80::1%eth9", "aucune interface IPv6 « eth9 » pour « fe80::1%eth9 »", true},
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
                // The valid target comes first in the list, so a raise here shows that one bad
                // entry fails the whole call.
                ExpandTargets({"198.18.0.1", c.Target}, kRules, c.French);
            },
            c.Message);
    }
}

#ifndef _WIN32
// Linux alone: a network namespace with a hosts file and a resolver of its own.

// The expansion's outcome as text, for the parent process to compare.
std::string Outcome(const std::vector<std::string>& targets, bool french,
                    TIpFamilies families = TIpFamilies::Both) {
    try {
        return Describe(ExpandTargets(targets, {{0xC61207FFu}, {}, families}, french));
    } catch (const ETargetError& e) {
        return e.Message();
    }
}

TEST(ExpandTargets, NamesResolveThroughTheSystemAndUnknownOnesAreRefused) {
    const auto result = RunInNetworkNamespace([] {
        // The names below resolve from this replacement hosts file. If it cannot be written, the
        // returned text makes the comparison fail and shows why.
        if (!OverlayFile("/etc/hosts", "198.18.7.9 agent-one.test\n198.18.7.255 lab-broadcast\n")) {
            return std::string("hosts file could not be replaced");
        }
        std::string outcomes = Outcome({"agent-one.test", "198.18.7.9", "lab-broadcast"}, false);
        // For each response code, one unknown name fails the whole list even after a name the
        // hosts file knows, first in English and then in French; the system's text for the failure
        // follows the message.
        for (const std::uint8_t rcode : {kRcodeNameError, kRcodeServerFailure}) {
            outcomes += WithResolver(rcode, [] {
                return " | " + Outcome({"agent-one.test", "nowhere.invalid"}, false) + " | " +
                       Outcome({"nowhere.invalid"}, true);
            });
        }
        return outcomes;
    });
    // RunInNetworkNamespace gives no value when the namespace could not be made, and the test is
    // then skipped rather than failed.
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    // The name error yields "Name or service not known" and the server failure yields "Temporary
    // failure in name resolution", each once per language.
    EXPECT_EQ(*result,
              "198.18.7.9 198.18.7.255*"
              " | cannot resolve host name \"nowhere.invalid\" (Name or service not known)"
              " | nom d'hôte introuvable « nowhere.invalid » (Name or service not known)"
              " | cannot resolve host name \"nowhere.invalid\" (Temporary failure in name "
              "resolution)"
              " | nom d'hôte introuvable « nowhere.invalid » (Temporary failure in name "
              "resolution)");
}

// A name stands for its addresses of both families, IPv4 first, unless -4 or -6 keeps to one.
TEST(ExpandTargets, ANameStandsForItsAddressesOfTheFamiliesKept) {
    const auto result = RunInNetworkNamespace([] {
        if (!OverlayFile("/etc/hosts",
                         "198.18.7.9 dual.test\n"
                         "fd00:198:18::9 dual.test\n"
                         "fd00:198:18::10 six.test\n")) {
            return std::string("hosts file could not be replaced");
        }
        // With the resolver answering name errors, only the hosts file gives addresses. dual.test
        // yields its IPv4 address before its IPv6 one. Under -4, six.test has no address left, so
        // it reads as unresolvable rather than as a target of the wrong family.
        return WithResolver(kRcodeNameError, [] {
            return Outcome({"dual.test"}, false) + " | " +
                   Outcome({"dual.test"}, false, TIpFamilies::Ipv4Only) + " | " +
                   Outcome({"dual.test"}, false, TIpFamilies::Ipv6Only) + " | " +
                   Outcome({"six.test"}, false) + " | " +
                   Outcome({"six.test"}, false, TIpFamilies::Ipv4Only);
        });
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result,
              "198.18.7.9 fd00:198:18::9 | 198.18.7.9 | fd00:198:18::9 | fd00:198:18::10"
              " | cannot resolve host name \"six.test\" (Name or service not known)");
}

// A name with several addresses stands for each of them; one that stands for an address no agent
// can answer from is refused, like that address.
TEST(ExpandTargets, ANameStandsForEveryAddressItHas) {
    const auto result = RunInNetworkNamespace([] {
        // agents.test has three addresses out of numeric order, and agent-ten.test repeats one of
        // them; mixed.test pairs a unicast address with a multicast one.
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
