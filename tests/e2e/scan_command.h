#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/test_network.h"

// What one run of a scanner gave.
struct ScanRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs `command` (a scanner and its arguments) as a user runs it in the manager's namespace of
// `lab`, its locale given by `environment` ("LANG=fr_FR.UTF-8") rather than by this process.
// The manager's and the router's neighbour tables are emptied first, so that a MAC comes from
// the scanner's own resolution.
ScanRun runScanner(const TestNetwork& lab, const std::vector<std::string>& command,
                   const std::vector<std::string>& environment);

// Pins the ephemeral ports of the manager's namespace to one, for as long as it lives, so that
// the scanner's socket has a port known before the scanner starts: a barrage can then be under
// way from its first request to its last.
class PinnedEphemeralPort {
  public:
    PinnedEphemeralPort(const TestNetwork& lab, int port);
    ~PinnedEphemeralPort();
    PinnedEphemeralPort(const PinnedEphemeralPort&) = delete;
    PinnedEphemeralPort& operator=(const PinnedEphemeralPort&) = delete;

  private:
    std::vector<std::string> sysctl(const std::vector<std::string>& args) const;
    void set(const std::string& range) const;

    std::string netns_;
    std::string previous_;
};

// A command line refused before anything is sent: status 2, nothing on standard output, and one
// line on standard error that the program's name begins.
void expectRefused(const ScanRun& run);

// The JSON Lines output by address. Each line must parse, hold known fields only and name an
// address of its own; a line that does not is a test failure.
std::map<std::string, nlohmann::json> recordsByAddress(const std::string& out);

// A dotted address in host byte order; a text that is no address is a test failure.
std::uint32_t addressValue(const std::string& dotted);

// The words separated by spaces, for messages.
std::string joined(const std::vector<std::string>& words);

// A parameterised test's name: the `name` of its case.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& test) {
    return test.param.name;
}
