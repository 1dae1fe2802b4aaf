#pragma once

#include <optional>
#include <string>
#include <string_view>

class TMySNMPInfo;

// Shown as a full stop wherever a description holds it.
inline constexpr char kUnitSeparator = '\x1F';

// What one reply tells of the agent that sent it: the value of its first binding, as the agent
// sent it and as it is shown.
struct TAgentDescription {
    std::string Octets;       // the value's content octets as received, whatever its type
    std::string ShownOctets;  // its text in the code page, every unit separator made a full stop
    std::u16string Text;      // ShownOctets decoded
};

// Decodes a datagram into `record` (cleared first). Nothing when the message carries no binding:
// it is no reply, or not one that lists an agent. Never raises on malformed input.
std::optional<TAgentDescription> ReadAgentDescription(TMySNMPInfo& record,
                                                      std::string_view datagram);
