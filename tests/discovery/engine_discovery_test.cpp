// The engine-discovery probe sent to a real agent on 127.0.0.1 that has neither community nor
// user configured: its Report still tells its engine ID, boots and time.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "discovery/engine_id.h"
#include "snmp/item_reader.h"
#include "snmp/v3_discovery.h"
#include "tests/snmp/octets.h"

namespace {

const char* const kUnknownEngineIDs = "1.3.6.1.6.3.15.1.1.4.0";

const char* const kAgentProgram = "/usr/sbin/snmpd";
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

// The agent program with neither community nor user configured, listening on 127.0.0.1 and a
// port that was free a moment before, its configuration and state in a folder of its own.
// Destruction ends it by its process id and removes the folder.
class TScratchAgent {
  public:
    TScratchAgent() {
        std::string folder = std::filesystem::temp_directory_path() / "ferlune-agent-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            FError = SystemError("mkdtemp");
            return;
        }
        FFolder = folder;
        FPort = TLoopbackSocket().Port();
        std::ofstream(FFolder / "snmpd.conf") << "[snmp] persistentDir " << Path("state") << "\n"
                                              << "agentAddress udp:127.0.0.1:" << FPort << "\n";
        Start();
    }
    ~TScratchAgent() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
        if (!FFolder.empty()) {
            std::filesystem::remove_all(FFolder);
        }
    }
    TScratchAgent(const TScratchAgent&) = delete;
    TScratchAgent& operator=(const TScratchAgent&) = delete;

    std::uint16_t Port() const { return FPort; }
    // Why it did not start, with its log.
    std::string Error() const {
        std::stringstream log;
        log << std::ifstream(FFolder / "snmpd.log").rdbuf();
        return FError + "\n" + log.str();
    }

  private:
    std::string Path(const char* name) const { return (FFolder / name).string(); }

    void Start() {
        const std::string state = "SNMP_PERSISTENT_DIR=" + Path("state");
        std::vector<std::string> argv = {
            kAgentProgram, "-f", "-C", "-c", Path("snmpd.conf"), "-Lf", Path("snmpd.log")};
        std::vector<char*> args;
        for (std::string& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        std::string mibs = "MIBS=";
        std::string persistent = state;
        char* environment[] = {persistent.data(), mibs.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            ::posix_spawn(&FPid, kAgentProgram, &actions, nullptr, args.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            FPid = 0;
            FError = std::string("posix_spawn: ") + std::strerror(spawned);
        }
    }

    std::filesystem::path FFolder;
    std::uint16_t FPort = 0;
    pid_t FPid = 0;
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
    TScratchAgent agent;
    TLoopbackSocket socket;
    ASSERT_EQ(socket.Error(), "");
    const std::optional<std::string> answer = ProbeUntilAnswered(agent.Port(), socket);
    ASSERT_TRUE(answer.has_value()) << socket.Error() << agent.Error();

    const TV3Report report = DecodeV3Report(*answer);
    SCOPED_TRACE(Hex(*answer));
    ASSERT_TRUE(report.Valid);
    EXPECT_EQ(report.MsgID, 4242);
    EXPECT_EQ(report.RequestID, 777);
    EXPECT_EQ(report.PDUType, kReportPduType);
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
