#pragma once

// The SNMPv3 engine-discovery probe (RFC 3414, section 4) and the Report that answers it. The
// probe is a GetRequest with no variable bindings, an empty engine ID and user name, and only the
// reportable flag set: an SNMPv3 agent answers it with a Report that carries its engine ID, boots
// and time, whatever communities and users it knows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "snmp/pdu_types.h"
#include "snmp/snmp_info.h"

// The probe, 60 octets. `msgID` and `requestID` are 0 to 2147483647.
std::string EncodeV3DiscoveryProbe(std::int32_t msgID, std::int32_t requestID);

struct TV3Report {
    // A complete SNMPv3 message with user-based security parameters and a plain-text Report
    // PDU, every item inside the one that holds it. When false, every other field is left at
    // its default.
    bool Valid = false;
    std::int32_t Version = 0;  // 3
    std::int32_t MsgID = 0;
    std::uint8_t MsgFlags = 0;
    std::int32_t SecurityModel = 0;  // 3, user-based
    std::string EngineID;
    // Boots, and seconds since the engine last booted: 0 to 2147483647 (RFC 3414, section 2.2).
    // None when the INTEGER holds a value outside that range (negative, or longer than 31 bits),
    // which a decoder that kept the low 32 bits would show as another number.
    std::optional<std::int32_t> EngineBoots;
    std::optional<std::int32_t> EngineTime;
    std::string UserName;
    std::string ContextEngineID;
    std::int32_t PDUType = 0;
    std::int32_t RequestID = 0;
    // The first binding, which names the counter that made the agent report
    // (usmStatsUnknownEngineIDs.0 for the probe); empty when there is none.
    std::string FirstOID;
    TMIBValue FirstValue;
};

// Never raises; reads nothing outside `message`.
TV3Report DecodeV3Report(std::string_view message);
