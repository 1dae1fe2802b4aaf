// Cases that need a network of their own: a broadcast, and a resolver that answers as told.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "tests/transport/network_namespace.h"
#include "tests/transport/socket_test_support.h"
#include "transport/id_exception.h"
#include "transport/socket_handle.h"
#include "transport/text_encoding.h"
#include "transport/udp_server.h"

namespace {

// The exception's type, code and message as one text for the parent to compare.
std::string Describe(const EIdSocketError& e) {
    // Comparing the exact type makes a descendant of EIdSocketError print as "other", so an
    // expected text fails even though the catch clauses accept descendants.
    const char* type = typeid(e) == typeid(EIdSocketError) ? "EIdSocketError" : "other";
    return std::string(type) + " " + std::to_string(e.LastError()) + " " + e.Message();
}

// Resolves host inside WithResolver(rcode, ...) and returns either "resolved to " and the address
// or the exception's description, so each case gives one string to compare.
std::string ResolveWithAnswer(const std::string& host, std::uint8_t rcode) {
    return WithResolver(rcode, [&]() -> std::string {
        try {
            // Holding a usage keeps SharedStack() non-null for the ResolveHost call below.
            const TStackUsage usage;
            return "resolved to " + TIdStack::SharedStack()->ResolveHost(host, Id_IPv4);
        } catch (const EIdSocketError& e) {
            return Describe(e);
        }
    });
}

// An unknown name, and an empty host, both give 11001 with the "Hôte non trouvé." text; a server
// failure gives 11002 with nothing after the line break.
TEST(NetworkNamespaceTest, NameTheResolverDoesNotKnowIs11001AndAFailingResolver11002) {
    struct TCase {
        const char* Host;
        std::uint8_t Rcode;
        const char* Expected;
    };
    const TCase cases[] = {
        {"ferlune-test.invalid", kRcodeNameError,
         "EIdSocketError 11001 Erreur de socket n° 11001\r\nHôte non trouvé."},
        {"", kRcodeNameError, "EIdSocketError 11001 Erreur de socket n° 11001\r\nHôte non trouvé."},
        {"ferlune-test.invalid", kRcodeServerFailure,
         "EIdSocketError 11002 Erreur de socket n° 11002\r\n"},
    };
    // Each case runs in a namespace of its own, so one case's resolver answer cannot affect the
    // next.
    for (const TCase& c : cases) {
        const auto result =
            RunInNetworkNamespace([&] { return ResolveWithAnswer(c.Host, c.Rcode); });
        // An empty result means the namespace could not be made, and the rest of the test is
        // skipped.
        if (!result) {
            GTEST_SKIP() << "network namespaces need root";
        }
        // The rcode is widened to int because a uint8_t would be streamed as a character, not as a
        // number.
        EXPECT_EQ(*result, c.Expected) << '"' << c.Host << "\" rcode " << int{c.Rcode};
    }
}

// Sending to a name that cannot be resolved fails before anything is opened: the endpoint stays
// inactive with no socket.
TEST(NetworkNamespaceTest, SendToANameThatCannotBeResolvedLeavesTheEndpointInactive) {
    const auto result = RunInNetworkNamespace([] {
        return WithResolver(kRcodeNameError, []() -> std::string {
            TIdUDPServer server;
            server.Bindings().Add()->SetIP("127.0.0.1");
            try {
                server.Send("ferlune-test.invalid", 161, u"x", Get8BitEncoding());
                return "sent";
            } catch (const EIdSocketError& e) {
                // Appends the server state and, only when the first binding has a socket, ",
                // socket open"; the expected text shows neither.
                return Describe(e) + (server.Active() ? ", active" : ", inactive") +
                       (server.Bindings()[0]->HandleAllocated() ? ", socket open" : "");
            }
        });
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result,
              "EIdSocketError 11001 Erreur de socket n° 11001\r\nHôte non trouvé., inactive");
}

// The same socket first sends a broadcast without the option and is refused with 10013; after
// SetBroadcastEnabled the identical send goes through, so the result joins both outcomes.
TEST(NetworkNamespaceTest, BroadcastNeedsTheBroadcastOption) {
    const auto result = RunInNetworkNamespace([] {
        const TStackUsage usage;
        TIdSocketHandle binding;
        // The socket is allocated before Bind, and Bind is given no address or port.
        binding.AllocateSocket();
        binding.Bind();
        std::string outcome;
        try {
            binding.SendTo("255.255.255.255", 161, {0x30}, Id_IPv4);
            outcome = "sent";
        } catch (const EIdSocketError& e) {
            outcome = Describe(e);
        }
        // The option is set on the same allocated and bound socket, so only the option differs
        // between the two sends.
        binding.SetBroadcastEnabled(true);
        binding.SendTo("255.255.255.255", 161, {0x30}, Id_IPv4);
        return outcome + "; then sent";
    });
    if (!result) {
        GTEST_SKIP() << "network namespaces need root";
    }
    EXPECT_EQ(*result,
              "EIdSocketError 10013 Erreur de socket n° 10013\r\nAccès refusé.; then sent");
}

}  // namespace
