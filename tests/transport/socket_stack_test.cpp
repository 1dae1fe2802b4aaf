/*
 * Tests the shared stack's usage count and its address helpers. IncUsage creates the one shared
 * stack when the count leaves zero, and DecUsage frees it when the count returns to zero. Extra
 * releases at zero are ignored, and a missing stack class raises without changing the count. The
 * address tests check which texts IsIP accepts, which hosts ResolveHost answers without a lookup,
 * and how addresses convert between text and bytes. Each address test holds a TStackUsage so that
 * SharedStack() is valid throughout.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/transport/socket_test_support.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"

namespace {

TEST(StackUsageTest, FirstIncUsageCreatesAndLastDecUsageFrees) {
    // The test expects the count to be zero at its start, with no usage left over from an earlier
    // test in this process.
    ASSERT_EQ(TIdStack::SharedStack(), nullptr);
    TIdStack::IncUsage();
    TIdStack* first = TIdStack::SharedStack();
    ASSERT_NE(first, nullptr);
    TIdStack::IncUsage();
    EXPECT_EQ(TIdStack::SharedStack(), first);
    TIdStack::DecUsage();
    EXPECT_EQ(TIdStack::SharedStack(), first);
    TIdStack::DecUsage();
    EXPECT_EQ(TIdStack::SharedStack(), nullptr);
    // Had this release taken the count to -1, the IncUsage below would only bring it back to 0 and
    // create nothing. The non-null check that follows shows the count stayed at zero.
    TIdStack::DecUsage();  // at 0: nothing to give back
    TIdStack::IncUsage();  // created again after it was freed
    EXPECT_NE(TIdStack::SharedStack(), nullptr);
    TIdStack::DecUsage();
    EXPECT_EQ(TIdStack::SharedStack(), nullptr);
}

TEST(StackUsageTest, ComponentsOnSeveralThreadsShareOneStack) {
    // Holding one usage keeps the count at 1 or more. The four threads' 200 Inc/Dec pairs each
    // therefore never free the stack, and every thread must see the same pointer.
    const TStackUsage held;
    TIdStack* shared = TIdStack::SharedStack();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 200; ++i) {
                TIdStack::IncUsage();
                EXPECT_EQ(TIdStack::SharedStack(), shared);
                TIdStack::DecUsage();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(TIdStack::SharedStack(), shared);
}

TEST(StackUsageTest, NoStackClassRaisesAndLeavesTheCountAtZero) {
    // SetStackClass returns the class it replaces, which is kept here to restore it.
    const TIdStackClass platform = TIdStack::SetStackClass(nullptr);
    ExpectRaises<EIdException>([] { TIdStack::IncUsage(); }, "La classe Stack n'est pas définie.");
    EXPECT_EQ(TIdStack::SharedStack(), nullptr);
    // After the class is restored, one IncUsage and one DecUsage take the stack from null and back
    // to null, which shows the failed IncUsage above left the count at zero.
    TIdStack::SetStackClass(platform);
    TIdStack::IncUsage();
    EXPECT_NE(TIdStack::SharedStack(), nullptr);
    TIdStack::DecUsage();
    EXPECT_EQ(TIdStack::SharedStack(), nullptr);
}

TEST(StackAddressTest, IsIPReadsFourIntegersLikeTheRuntime) {
    const std::pair<const char*, bool> cases[] = {
        {"255.255.255.255", true},
        {"1.2.3.4.", true},       // nothing remains after the fourth part
        {" 10.0.0.1", true},      // blanks around a part are trimmed
        {"10.0.0.1\t", true},     // so are control characters
        {"$FF.0.0.1", true},      // hexadecimal after "$"
        {"0x7f.x0.0X1.1", true},  // and after "0x", "x", "0X"
        {"+1.-0.0.0", true},      // signs
        {"1.2.3", false},
        {"1.2.3.256", false},
        {"1.2.3.4.5", false},
        {"", false},
        {"1..2.3", false},
        {"1.2.3.-1", false},
        {"a.b.c.d", false},
        {"0x.1.2.3", false},          // a prefix without digits
        {"1.2.3.4x", false},          // text after the digits
        {"4294967296.0.0.1", false},  // overflows 32 bits
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(TIdStack::IsIP(text), expected) << '"' << text << '"';
    }
}

TEST(StackAddressTest, ResolveHostKeepsLiteralsAndAnswersLocalhostWithoutLookup) {
    const TStackUsage usage;
    TIdStack* stack = TIdStack::SharedStack();
    const std::pair<const char*, const char*> ipv4[] = {
        {"LOCALHOST", "127.0.0.1"}, {"localhost", "127.0.0.1"},
        {"LocalHost", "127.0.0.1"}, {"255.255.255.255", "255.255.255.255"},
        {" 10.0.0.1", " 10.0.0.1"},  // returned unchanged, blank included
        {"$FF.0.0.1", "$FF.0.0.1"},
    };
    for (const auto& [host, expected] : ipv4) {
        EXPECT_EQ(stack->ResolveHost(host, Id_IPv4), expected) << host;
    }
    EXPECT_EQ(stack->ResolveHost("LOCALHOST", Id_IPv6), "::1");
    EXPECT_EQ(stack->ResolveHost("FE80:0:0:0:20C:29FF:FE3A:1B2", Id_IPv6),
              "FE80:0:0:0:20C:29FF:FE3A:1B2");
}

TEST(StackAddressTest, LocalhostLookupGivesLoopback) {
    const TStackUsage usage;
    EXPECT_EQ(TIdStack::SharedStack()->AddressOfHost("localhost", Id_IPv4), "127.0.0.1");
}

// The relaxed IPv4 forms that IsIP accepts are converted to their octets, so "$FF" becomes 255.
// The IPv6 form "::" is expanded to sixteen bytes.
TEST(StackAddressTest, TranslateStringToTInAddrReadsAcceptedTexts) {
    const TStackUsage usage;
    TIdStack* stack = TIdStack::SharedStack();
    EXPECT_EQ(stack->TranslateStringToTInAddr(" 10.0.0.1", Id_IPv4), (TIdBytes{10, 0, 0, 1}));
    EXPECT_EQ(stack->TranslateStringToTInAddr("$FF.0.0.1", Id_IPv4), (TIdBytes{255, 0, 0, 1}));
    EXPECT_EQ(stack->TranslateStringToTInAddr("1.2.3.4.", Id_IPv4), (TIdBytes{1, 2, 3, 4}));
    EXPECT_EQ(
        stack->TranslateStringToTInAddr("FE80::20C:29FF:FE3A:1B2", Id_IPv6),
        (TIdBytes{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x0C, 0x29, 0xFF, 0xFE, 0x3A, 0x01, 0xB2}));
    // An octet out of range would otherwise be cut to a different address.
    for (const char* text : {"1.2.3", "1.2.3.300", "1.2.3.4.5"}) {
        ExpectRaises<EIdSocketError>([&] { stack->TranslateStringToTInAddr(text, Id_IPv4); },
                                     "Erreur de socket n° 10022\r\nArgument non valide.");
    }
    // An IPv4 text asked for as IPv6 raises the same 10022 error and is not mapped to an IPv6
    // address.
    ExpectRaises<EIdSocketError>([&] { stack->TranslateStringToTInAddr("1.2.3.4", Id_IPv6); },
                                 "Erreur de socket n° 10022\r\nArgument non valide.");
}

// IPv6 output is always eight groups with no "::" compression, no leading zeros and upper-case
// hex: bytes 0x02 0x0C give "20C". The "FE80::" input converted above comes back in this long
// form.
TEST(StackAddressTest, AddressTextsAreDottedDecimalAndLongUpperCaseHex) {
    const TStackUsage usage;
    TIdStack* stack = TIdStack::SharedStack();
    EXPECT_EQ(stack->TranslateTInAddrToString({10, 0, 0, 1}, Id_IPv4), "10.0.0.1");
    EXPECT_EQ(stack->TranslateTInAddrToString({255, 255, 255, 255}, Id_IPv4), "255.255.255.255");
    EXPECT_EQ(stack->TranslateTInAddrToString(
                  {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x0C, 0x29, 0xFF, 0xFE, 0x3A, 0x01, 0xB2},
                  Id_IPv6),
              "FE80:0:0:0:20C:29FF:FE3A:1B2");
    EXPECT_EQ(stack->TranslateTInAddrToString(TIdBytes(16, 0), Id_IPv6), "0:0:0:0:0:0:0:0");
    TIdBytes loopback(16, 0);
    // Setting the last byte to 1 makes the last group 0x0001, which prints as "1".
    loopback[15] = 1;
    EXPECT_EQ(stack->TranslateTInAddrToString(loopback, Id_IPv6), "0:0:0:0:0:0:0:1");
}

}  // namespace
