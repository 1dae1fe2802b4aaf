/*
 * Tests three text-OID helpers. OidArcs strictly parses dotted decimal into 32-bit arcs, or gives
 * no value. CompareOids orders OIDs arc by arc as numbers, with a prefix before its extensions.
 * OidIndexUnder returns the arcs after a root only for an OID strictly below it. The ordering test
 * checks both argument orders, so a sign error in either direction fails.
 */
#include "snmp/oid_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(OidArcs, DecimalArcsOfAtMost32BitsOrNone) {
    EXPECT_EQ(OidArcs("1.3.6.1.4294967295"),
              (std::vector<std::uint32_t>{1, 3, 6, 1, 4294967295U}));
    EXPECT_EQ(OidArcs("0"), (std::vector<std::uint32_t>{0}));
    // Empty arcs, signs, leading zeros, a trailing space, letters and 2^32 each reject the whole
    // text rather than yielding a partial list.
    for (const char* bad : {"", ".", "1.", ".1", "1..3", "1.3.a", "1.-3", "1.4294967296", "1.03",
                            "1.3 ", "+1.3"}) {
        EXPECT_FALSE(OidArcs(bad).has_value()) << bad;
    }
}

TEST(CompareOids, ArcByArcAsNumbersAndAPrefixFirst) {
    struct TCase {
        const char* Before;
        const char* After;
    };
    // The first pair is ordered numerically (9 before 10), the reverse of text order. The last
    // pair shows that unparsable text sorts before every valid OID, even "0".
    const TCase cases[] = {
        {"1.3.6.1.2.1.4.9", "1.3.6.1.2.1.4.10"},  // not as texts
        {"1.3.6.1.2.1.4", "1.3.6.1.2.1.4.0"},
        {"1.3.6.1.2.1.4.22.1.2.1.198.18.0.1", "1.3.6.1.2.1.4.22.1.2.2.198.19.0.1"},
        {"1.3.6.1.4.1.2", "1.3.6.1.4.1.4294967295"},
        {"1.0.8802.1.1.2", "1.3.6.1"},
        {"not an oid", "0"},
    };
    for (const TCase& c : cases) {
        EXPECT_LT(CompareOids(c.Before, c.After), 0) << c.Before << " < " << c.After;
        EXPECT_GT(CompareOids(c.After, c.Before), 0) << c.After << " > " << c.Before;
    }
    EXPECT_EQ(CompareOids("1.3.6.1", "1.3.6.1"), 0);
}

TEST(OidIndexUnder, TheArcsAfterTheRootOfAnOidBelowIt) {
    EXPECT_EQ(OidIndexUnder("1.3.6.1.2.1.4.20.1.1.198.18.0.1", "1.3.6.1.2.1.4.20.1.1"),
              (std::vector<std::uint32_t>{198, 18, 0, 1}));
    // Each of these gives no value: the root itself, a sibling column, the root's parent, and an
    // OID whose text starts with the root's text but whose arc is 10 rather than 1.
    for (const char* outside : {"1.3.6.1.2.1.4.20.1.1", "1.3.6.1.2.1.4.20.1.2.198.18.0.1",
                                "1.3.6.1.2.1.4.20.1", "1.3.6.1.2.1.4.20.1.10.1", "junk"}) {
        EXPECT_FALSE(OidIndexUnder(outside, "1.3.6.1.2.1.4.20.1.1").has_value()) << outside;
    }
}
