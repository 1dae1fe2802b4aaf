#pragma once

#include <cstdint>
#include <string>

#include "snmp/pdu_types.h"

class TMySNMPInfo;

// The discovery request: an SNMP version 1 GetRequest for sysDescr, read community "merlak",
// to the agents' port.
inline constexpr char kReadCommunity[] = "merlak";
inline constexpr std::uint16_t kAgentPort = 161;
inline constexpr char kSysDescrOid[] = "1.3.6.1.2.1.1.1.0";
inline constexpr std::int32_t kOctetString = 0x04;
inline constexpr std::int32_t kSnmpVersion1 = 0;

// The request's octets, built in `record` (which it clears first) for `host`, the destination as
// the user typed it, in the code page. With the read community and version 1 this is the window's
// 40-octet request.
std::string EncodeDiscoveryRequest(TMySNMPInfo& record, const std::string& host,
                                   const std::string& community = kReadCommunity,
                                   std::int32_t version = kSnmpVersion1);
