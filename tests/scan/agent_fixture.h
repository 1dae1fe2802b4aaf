#pragma once

#include <cstdint>
#include <string>

#include "discovery/code_page.h"
#include "scan/agent_record.h"

// An IPv4 address as the records hold it, from its host-order value.
inline THostAddress V4(std::uint32_t value) {
    return THostAddress::Ipv4(value);
}

// An agent of version 1 and community "merlak" whose description came as `octets`, read as the
// reply reader reads it.
inline TAgentRecord DescribedAgent(std::uint32_t address, const std::string& ip,
                                   const std::string& octets) {
    TAgentRecord agent;
    agent.Address = THostAddress::Ipv4(address);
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
