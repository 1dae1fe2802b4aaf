#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/agent_reply.h"
#include "snmp/snmp_info.h"

// One datagram as the scanner reads it: an answer to a version 1 or 2c request, or an SNMPv3
// Report; anything else is no reply.
struct TScanReply {
    enum class TKind { None, Response, Report };
    TKind Kind = TKind::None;

    // Response
    std::int32_t Version = 0;
    std::string Community;
    std::int32_t RequestID = 0;
    std::int32_t ErrorStatus = 0;
    std::int32_t ErrorIndex = 0;
    std::vector<std::string> Oids;
    std::vector<TMIBValue> Values;
    std::optional<TAgentDescription> Description;  // the first binding, as the window reads it

    // Report
    std::int32_t MsgID = 0;
    std::string EngineID;
    std::optional<std::int32_t> EngineBoots;  // none: outside 0..2^31-1
    std::optional<std::int32_t> EngineTime;   // none: outside 0..2^31-1
};

// Never raises on malformed input: it is no reply.
TScanReply ReadScanReply(TMySNMPInfo& record, std::string_view datagram);

// The error status of a version 1 agent that lacks one of the objects asked.
inline constexpr std::int32_t kNoSuchName = 2;
