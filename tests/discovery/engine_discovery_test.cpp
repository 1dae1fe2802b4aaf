// The engine-discovery probe sent to a real agent on 127.0.0.1 that has neither community nor
// user configured: its Report still tells its engine ID, boots and time.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "discovery/engine_id.h"
#include "snmp/item_reader.h"
#include "snmp/v3_discovery.h"
#include "tests/discovery/scratch_agent.h"
#include "tests/snmp/octets.h"

namespace {

const char* const kUnknownEngineIDs = "1.3.6.1.6.3.15.1.1.4.0";

// The enterprise number that the agent program puts in the engine IDs it makes up.
constexpr std::uint32_t kAgentEnterprise = 8072;
constexpr auto kAgentStartLimit = std::chrono::seconds(10);
constexpr int kAnswerWaitMs = 200;

std::string SystemError(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

// A UDP socket on 127.0.0.1 and an ephemeral port.
class TLoopbackSocket {
  public:
    TLoopbackSocket() {
        FHandle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = Loopback(0);
        if (FHandle < 0 || ::bind(FHandle, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
            FError = SystemError("socket/bind");
        }
    }
    ~TLoopbackSocket() { ::close(FHandle); }
    TLoopbackSocket(const TLoopbackSocket&) = delete;
    TLoopbackSocket& operator=(const TLoopbackSocket&) = delete;

    const std::string& Error() const { return FError; }

    std::uint16_t Port() const {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(FHandle, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

    // Sends `request` to 127.0.0.1:port and returns the first datagram back within waitMs.
    std::optional<std::string> Exchange(std::uint16_t port, const std::string& request,
                                        int waitMs) {
        const sockaddr_in peer = Loopback(port);
        if (::sendto(FHandle, request.data(), request.size(), 0,
                     reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0) {
            FError = SystemError("sendto");
            return std::nullopt;
        }
        pollfd wait{FHandle, POLLIN, 0};
        if (::poll(&wait, 1, waitMs) != 1) {
            return std::nullopt;
        }
        std::string answer(65536, '\0');
        const ssize_t count = ::recv(FHandle, answer.data(), answer.size(), 0);
        if (count < 0) {
            FError = SystemError("recv");
            return std::nullopt;
        }
        answer.resize(static_cast<std::size_t>(count));
        return answer;
    }

  private:
    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    int FHandle = -1;
    std::string FError;
};

// The probe again and again until the agent, still starting, answers.
std::optional<std::string> ProbeUntilAnswered(std::uint16_t port, TLoopbackSocket& socket) {
    const auto limit = std::chrono::steady_clock::now() + kAgentStartLimit;
    while (std::chrono::steady_clock::now() < limit && socket.Error().empty()) {
        if (auto answer = socket.Exchange(port, EncodeV3DiscoveryProbe(4242, 777), kAnswerWaitMs)) {
            return answer;
        }
    }
    return std::nullopt;
}

TEST(EngineDiscovery, FindsAnAgentThatKnowsNoCommunityNorUser) {
    if (::access(kAgentProgram, X_OK) != 0) {
        GTEST_SKIP() << kAgentProgram << " is missing (Debian package snmpd)";
    }
    // Neither community nor user configured, on a port that was free a moment before.
    const std::uint16_t port = TLoopbackSocket().Port();
    TScratchAgent agent("127.0.0.1:" + std::to_string(port), "");
    TLoopbackSocket socket;
    ASSERT_EQ(socket.Error(), "");
    const std::optional<std::string> answer = ProbeUntilAnswered(port, socket);
    ASSERT_TRUE(answer.has_value()) << socket.Error() << agent.Error();

    const TV3Report report = DecodeV3Report(*answer);
    SCOPED_TRACE(Hex(*answer));
    ASSERT_TRUE(report.Valid);
    EXPECT_EQ(report.MsgID, 4242);
    EXPECT_EQ(report.RequestID, 777);
    EXPECT_EQ(report.PDUType, kReportPdu);
    EXPECT_EQ(report.FirstOID, kUnknownEngineIDs);
    EXPECT_EQ(report.FirstValue.TypeCode, kCounterTag);
    EXPECT_GE(report.EngineBoots, 1);
    EXPECT_GE(report.EngineTime, 0);

    const TEngineID engine = DecodeEngineID(report.EngineID);
    EXPECT_TRUE(engine.Valid);
    EXPECT_EQ(engine.Enterprise, kAgentEnterprise);
    EXPECT_EQ(engine.FormatName, "enterprise");
}

}  // namespace
