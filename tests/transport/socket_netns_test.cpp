// Cases that need a network of their own: a broadcast, and a resolver that answers as told.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>

#include "tests/transport/network_namespace.h"
#include "tests/transport/socket_test_support.h"
#include "transport/id_exception.h"
#include "transport/socket_handle.h"
#include "transport/text_encoding.h"
#include "transport/udp_server.h"

namespace {

constexpr std::uint16_t kDnsPort = 53;
constexpr std::uint8_t kRcodeServerFailure = 2;
constexpr std::uint8_t kRcodeNameError = 3;

// The exception's type, code and message as one text for the parent to compare.
std::string Describe(const EIdSocketError& e) {
    const char* type = typeid(e) == typeid(EIdSocketError) ? "EIdSocketError" : "other";
    return std::string(type) + " " + std::to_string(e.LastError()) + " " + e.Message();
}

// A resolver on 127.0.0.1:53 that answers every query with `rcode` and no record.
void AnswerQueries(int dns, std::uint8_t rcode) {
    std::uint8_t message[512];
    for (;;) {
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t count = ::recvfrom(dns, message, sizeof message, 0,
                                         reinterpret_cast<sockaddr*>(&client), &length);
        if (count < 12) {
            continue;
        }
        // The question ends after the name's zero label and its type and class.
        std::size_t end = 12;
        while (end < static_cast<std::size_t>(count) && message[end] != 0) {
            end += message[end] + 1u;
        }
        end += 5;
        if (end > static_cast<std::size_t>(count)) {
            continue;
        }
        message[2] = static_cast<std::uint8_t>(0x80 | (message[2] & 0x01));  // response, RD kept
        message[3] = static_cast<std::uint8_t>(0x80 | rcode);                // RA, the answer
        for (int field = 6; field < 12; ++field) {
            message[field] = 0;  // no answer, authority or additional records
        }
        ::sendto(dns, message, end, 0, reinterpret_cast<sockaddr*>(&client), length);
    }
}

// Runs `body` while a resolver on 127.0.0.1:53 answers every query with `rcode`.
std::string WithResolver(std::uint8_t rcode, const std::function<std::string()>& body) {
    const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDnsPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(dns, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return "resolver could not bind";
    }
    const pid_t resolver = ::fork();
    if (resolver == 0) {
        AnswerQueries(dns, rcode);
    }
    ::close(dns);
    std::string result = body();
    ::kill(resolver, SIGKILL);
    ::waitpid(resolver, nullptr, 0);
    return result;
}

std::string ResolveWithAnswer(const std::string& host, std::uint8_t rcode) {
    return WithResolver(rcode, [&]() -> std::string {
        try {
            const TStackUsage usage;
            return "resolved to " + TIdStack::SharedStack()->ResolveHost(host, Id_IPv4);
        } catch (const EIdSocketError& e) {
            return Describe(e);
        }
    });
}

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
    for (const TCase& c : cases) {
        const auto result =
            RunInNetworkNamespace([&] { return ResolveWithAnswer(c.Host, c.Rcode); });
        if (!result) {
            GTEST_SKIP() << "network namespaces need root";
        }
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

TEST(NetworkNamespaceTest, BroadcastNeedsTheBroadcastOption) {
    const auto result = RunInNetworkNamespace([] {
        const TStackUsage usage;
        TIdSocketHandle binding;
        binding.AllocateSocket();
        binding.Bind();
        std::string outcome;
        try {
            binding.SendTo("255.255.255.255", 161, {0x30}, Id_IPv4);
            outcome = "sent";
        } catch (const EIdSocketError& e) {
            outcome = Describe(e);
        }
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
