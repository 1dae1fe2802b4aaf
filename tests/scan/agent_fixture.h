#pragma once

#include <cstdint>
#include <string>

#include "discovery/code_page.h"
#include "scan/agent_record.h"

// An agent of version 1 and community "merlak" whose description came as `octets`, read as the
// reply reader reads it.
inline TAgentRecord DescribedAgent(std::uint32_t address, const std::string& ip,
                                   const std::string& octets) {
    TAgentRecord agent;
    agent.Address = address;
    agent.Ip = ip;
    TAgentDescription description;
    description.Octets = octets;
    description.ShownOctets = octets;
    description.Text = CodePageToText(octets);
    agent.Description = description;
    agent.Versions = {"1"};
    agent.Community = "merlak";
    return agent;
}
