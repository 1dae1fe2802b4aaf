#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The system's SNMP agent program, from Debian's snmpd.
inline const char* const kAgentProgram = "/usr/sbin/snmpd";

// The agent program started with the configuration lines given (its state folder and where it
// listens come first), its configuration, state and log in a folder of its own. Destruction ends
// it by its process id and removes the folder.
class TScratchAgent {
  public:
    // `listen`: the agent's address, such as "127.0.0.1:16100".
    TScratchAgent(const std::string& listen, const std::string& configuration) {
        std::string folder = std::filesystem::temp_directory_path() / "ferlune-agent-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) {
            FError = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        FFolder = folder;
        std::ofstream(FFolder / "snmpd.conf") << "[snmp] persistentDir " << Path("state") << "\n"
                                              << "agentAddress udp:" << listen << "\n"
                                              << configuration;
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

    // Why it did not start or answer, with its log.
    std::string Error() const {
        std::stringstream log;
        log << std::ifstream(FFolder / "snmpd.log").rdbuf();
        return FError + "\n" + log.str();
    }

  private:
    std::string Path(const char* name) const { return (FFolder / name).string(); }

    void Start() {
        std::vector<std::string> argv = {
            kAgentProgram, "-f", "-C", "-c", Path("snmpd.conf"), "-Lf", Path("snmpd.log")};
        std::vector<char*> args;
        for (std::string& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        std::string persistent = "SNMP_PERSISTENT_DIR=" + Path("state");
        std::string mibs = "MIBS=";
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
    pid_t FPid = 0;
    std::string FError;
};
