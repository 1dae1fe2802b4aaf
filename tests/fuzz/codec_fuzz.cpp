// Feeds arbitrary octets to every decoder of the codec, and re-encodes what they produce.
// The tests replay the seed corpus through this same entry point.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "snmp/ber.h"
#include "snmp/ip_address.h"
#include "snmp/item_reader.h"
#include "snmp/oid.h"
#include "snmp/parse_integer.h"
#include "snmp/snmp_info.h"
#include "snmp/v3_discovery.h"

namespace {

class TFuzzRecord : public TMySNMPInfo {
  public:
    using TMySNMPInfo::Buffer;
    using TMySNMPInfo::TMySNMPInfo;
};

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Reads the octets as a stream of items; each read that finds two octets moves forward.
void WalkItems(std::string_view buffer) {
    std::int32_t position = 1;
    for (;;) {
        const std::int32_t before = position;
        std::int32_t type = -1;
        const std::string text = ReadItem(position, buffer, type);
        Require(type >= 0 && type <= 0xFF);
        if (position == before) {
            Require(text.empty() && type == kNullTag);
            return;
        }
        Require(position >= before + 2);
    }
}

// A message the codec built must carry its own length exactly.
void RequireWellFramed(std::string_view message) {
    std::int32_t position = 2;
    const std::uint32_t length = DecodeLength(position, message);
    Require(message.size() == static_cast<std::size_t>(position - 1) + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view octets(reinterpret_cast<const char*>(data), size);
    WalkItems(octets);

    TFuzzRecord record("merlak", 161);
    record.DecodeBuf(octets);
    RequireWellFramed(record.EncodeBuf());

    record.Buffer.assign(octets);
    Require(record.DecodeTrap());
    Require(record.EncodeTrap());
    RequireWellFramed(record.Buffer);

    // An answer to the engine-discovery probe is a Report, or nothing at all.
    const TV3Report report = DecodeV3Report(octets);
    Require(report.Valid == (report.PDUType == kReportPdu));

    // The same octets as text.
    ParseInteger(octets, 0);
    Require(!OidTextToBer(octets).empty());
    Require(IpTextToOctets(octets).size() == kIpAddressOctets);
    BerToOidText(OidTextToBer(BerToOidText(octets)));
    return 0;
}
