#pragma once

// The PDU tags of SNMP messages (context-specific, constructed): version 1's five, then those
// that versions 2c and 3 add.

#include <cstdint>

inline constexpr std::int32_t kGetRequestPdu = 0xA0;
inline constexpr std::int32_t kGetNextRequestPdu = 0xA1;
inline constexpr std::int32_t kGetResponsePdu = 0xA2;
inline constexpr std::int32_t kSetRequestPdu = 0xA3;
// Version 1's Trap, the type assumed when a trap's PDU item is missing.
inline constexpr std::int32_t kTrapPdu = 0xA4;
// Its two integers after the request-id are non-repeaters and max-repetitions, where the others
// have error-status and error-index.
inline constexpr std::int32_t kGetBulkRequestPdu = 0xA5;
inline constexpr std::int32_t kInformRequestPdu = 0xA6;
inline constexpr std::int32_t kSnmpV2TrapPdu = 0xA7;
inline constexpr std::int32_t kReportPdu = 0xA8;
