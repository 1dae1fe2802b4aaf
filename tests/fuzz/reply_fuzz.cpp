// Feeds arbitrary octets to what the scanner does with a datagram: the reply reader (SNMPv3
// Report or version 1/2c response), the engine ID and the description it carries, the three
// outputs of the agent record they make, and what a walk reads of each binding: its place in the
// identifiers' order and in a subtree, and the table rows it could be. The scanner's tests replay
// the seed corpus through this same entry point.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "discovery/engine_id.h"
#include "discovery/utf8.h"
#include "scan/record_output.h"
#include "scan/scan_reply.h"
#include "scan/table_rows.h"
#include "snmp/oid_order.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A walk's reading of one binding: the order is one, whichever way it is asked, and a row read
// from a table lies under that table's column.
void ReadAsWalked(const std::string& oid, const TMIBValue& value) {
    const int order = CompareOids(oid, kIpAdEntAddr);
    Require((order < 0) == (CompareOids(kIpAdEntAddr, oid) > 0));
    Require((CompareOids(oid, oid) == 0));
    if (const auto index = OidIndexUnder(oid, kIpAdEntAddr)) {
        Require(!index->empty() && order > 0);
    }
    ArpNeighbour(oid);
    LldpManagementAddress(oid);
    LldpNeighbourOfName(oid);
    if (const auto route = RouteOfRow(oid, value)) {
        const TAddressBlock& destination = route->Destination;
        Require(destination.Prefix >= 0 &&
                destination.Prefix <= AddressBits(destination.Network.Family()) &&
                destination.Contains(destination.Network));
    }
    OwnAddress(oid);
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

    for (std::size_t i = 0; i < reply.Oids.size() && i < reply.Values.size(); ++i) {
        ReadAsWalked(reply.Oids[i], reply.Values[i]);
    }

    Require(!JsonLine(agent).empty());
    Require(!TableText({agent}, true).empty());
    Require(!CsvText({agent}, false).empty());
    return 0;
}
