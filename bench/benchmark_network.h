#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/test_network.h"

// The test network of the end-to-end benchmarks: the lab's own hosts, `extraAgents` more agents
// and a swarm of `swarmSize` addresses behind one host. Null where it cannot be built here, the
// reason written to standard error: the benchmark then exits with kSkipExitCode.
inline std::unique_ptr<TestNetwork> benchmarkNetwork(int extraAgents, std::size_t swarmSize) {
    try {
        return std::make_unique<TestNetwork>(
            labPrefixForThisProcess(),
            std::vector<std::string>{"agents", std::to_string(extraAgents), "swarm",
                                     std::to_string(swarmSize)});
    } catch (const LabUnavailable& e) {
        std::fprintf(stderr, "SKIP: %s\n", e.what());
        return nullptr;
    }
}
