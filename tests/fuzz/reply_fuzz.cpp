// Feeds arbitrary octets to what the scanner does with a datagram: the reply reader (SNMPv3
// Report or version 1/2c response), the engine ID and the description it carries, and the three
// outputs of the agent record they make. The scanner's tests replay the seed corpus through this
// same entry point.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "discovery/engine_id.h"
#include "discovery/utf8.h"
#include "scan/record_output.h"
#include "scan/scan_reply.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view octets(reinterpret_cast<const char*>(data), size);
    TMySNMPInfo record("merlak", 161);
    const TScanReply reply = ReadScanReply(record, octets);

    TAgentRecord agent;
    agent.Ip = "198.18.0.11";
    agent.Description = reply.Description;
    agent.Community = reply.Community;
    if (reply.Kind == TScanReply::TKind::Report) {
        agent.EngineID = reply.EngineID;
    }
    const TEngineID engine = DecodeEngineID(octets);
    Require(engine.Hex.size() == 2 * octets.size());
    agent.Details["sys_name"] = Utf16ToUtf8(Utf8ToUtf16(octets));

    Require(!JsonLine(agent).empty());
    Require(!TableText({agent}, true).empty());
    Require(!CsvText({agent}, false).empty());
    return 0;
}
