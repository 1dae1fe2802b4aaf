/*
 * Encodes and decodes TMySNMPInfo's version 1 messages. Encoding first pads MIBValue to at least
 * MIBOID's length. It then nests TBerWriter Begin/End pairs: message, version, community, the PDU
 * under the stored PDUType, the request or trap fields, then the bindings. Decoding walks a
 * TOctetCursor from the outer length through the same items and appends bindings with MIBAdd. The
 * community is assigned through SetCommunity, so a message from another community clears the
 * record first. A message from the same community adds its bindings after those already held.
 */
#include "snmp/snmp_info.h"

#include <algorithm>

#include "snmp/ascii_case.h"
#include "snmp/ber_writer.h"
#include "snmp/ip_address.h"
#include "snmp/item_reader.h"
#include "snmp/item_view.h"
#include "snmp/list_error.h"
#include "snmp/octet_cursor.h"
#include "snmp/oid.h"
#include "snmp/pdu_types.h"
#include "snmp/parse_integer.h"
#include "snmp/varbind.h"

namespace {

// A stored type code of 0 means none was given; such a value travels as an OCTET STRING.
constexpr std::int32_t kNoValueType = 0;
// Room for the headers of one binding (tags and lengths) and for numbers whose octets outgrow
// their text, when the message's size is estimated.
constexpr std::size_t kVarBindOverhead = 24;
constexpr std::size_t kMessageOverhead = 64;
// Decoding starts at the outer length: the message tag is not examined.
constexpr std::int32_t kLengthPosition = 2;

// Keeps the low 16 bits: 65697 becomes 161 and -1 becomes 65535.
std::uint16_t LowPort(std::int32_t port) {
    return static_cast<std::uint16_t>(port);
}

template <typename List>
std::size_t CheckedIndex(const List& list, std::int32_t index) {
    // The sign test comes first, before the index is converted to size_t.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw EListError(index);
    }
    return static_cast<std::size_t>(index);
}

void WriteVarBind(TBerWriter& writer, std::string_view name, std::string_view value,
                  std::int32_t type) {
    // INTEGER, Counter, Gauge and TimeTicks text all goes through ParseInteger with default 0.
    // Unreadable text therefore encodes 0, and so does decimal text above 2147483647. Only
    // hexadecimal text such as "xFFFFFFFF" yields a pattern with the top bit set. Any other code,
    // OCTET STRING included, passes the text unchanged to EncodeRawVarBind with that code.
    switch (type) {
        case kIntegerTag:
            EncodeIntVarBind(writer, name, ParseInteger(value, 0), kIntegerTag);
            break;
        case kCounterTag:
        case kGaugeTag:
        case kTimeTicksTag:
            EncodeUIntVarBind(writer, name, ParseInteger(value, 0), type);
            break;
        case kObjectIdTag:
            EncodeOidVarBind(writer, name, value);
            break;
        case kIpAddressTag:
            EncodeIpVarBind(writer, name, value);
            break;
        case kNullTag:
            EncodeNullVarBind(writer, name);
            break;
        default:
            EncodeRawVarBind(writer, name, value, type);
            break;
    }
}

}  // namespace

TMySNMPInfo::TMySNMPInfo(const std::string& community, std::int32_t myPort)
    : fCommunity(community), Port(LowPort(myPort)) {}

void TMySNMPInfo::Clear(const std::string& community, const std::string& myHost,
                        std::int32_t myPort) {
    Version = 0;
    PDUType = 0;
    ID = 0;
    ErrorStatus = 0;
    ErrorIndex = 0;
    fCommunity = community;
    Host = myHost;
    Port = LowPort(myPort);
    MIBOID.clear();
    MIBValue.clear();
}

void TMySNMPInfo::SetCommunity(const std::string& value) {
    // Clear gets the current community, host and port back, so only the message fields and
    // bindings reset before the new community is stored.
    if (value == fCommunity) {
        return;
    }
    Clear(fCommunity, Host, Port);
    fCommunity = value;
}

void TMySNMPInfo::MIBPad() {
    // Grows only; a longer MIBValue is left as it is. Afterwards MIBValue is at least as long as
    // MIBOID, which the pairing operations index on.
    if (MIBValue.size() < MIBOID.size()) {
        MIBValue.resize(MIBOID.size());
    }
}

void TMySNMPInfo::MIBAdd(std::string mib, std::string value, std::int32_t valueType) {
    MIBPad();
    MIBOID.push_back(std::move(mib));
    const std::size_t index = MIBOID.size() - 1;
    // Example: with MIBOID holding 1 name and MIBValue 3 values, the new name takes index 1. It
    // overwrites MIBValue[1], and MIBValue stays at 3 entries.
    if (index < MIBValue.size()) {
        MIBValue[index] = TMIBValue{std::move(value), valueType, {}};
    } else {
        MIBValue.push_back(TMIBValue{std::move(value), valueType, {}});
    }
}

void TMySNMPInfo::MIBDelete(std::int32_t index) {
    MIBPad();
    const std::size_t at = CheckedIndex(MIBOID, index);
    MIBOID.erase(MIBOID.begin() + static_cast<std::ptrdiff_t>(at));
    if (at < MIBValue.size()) {
        MIBValue.erase(MIBValue.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

std::string TMySNMPInfo::MIBGet(std::string_view mib) {
    MIBPad();
    // The first match wins among duplicate names. A missing name and an empty value both give the
    // empty text.
    const auto found =
        std::ranges::find_if(MIBOID, [mib](const auto& n) { return SameFoldedText<char>(n, mib); });
    if (found == MIBOID.end()) {
        return {};
    }
    return MIBValue[static_cast<std::size_t>(found - MIBOID.begin())].Text;
}

std::string TMySNMPInfo::GetValue(std::int32_t idx) const {
    return MIBValue[CheckedIndex(MIBValue, idx)].Text;
}

std::string TMySNMPInfo::GetValueOID(std::int32_t idx) const {
    return MIBOID[CheckedIndex(MIBOID, idx)];
}

std::int32_t TMySNMPInfo::GetValueType(std::int32_t idx) const {
    const std::int32_t type = MIBValue[CheckedIndex(MIBValue, idx)].TypeCode;
    return type == kNoValueType ? kOctetStringTag : type;
}

std::int32_t TMySNMPInfo::ValueCount() const {
    return static_cast<std::int32_t>(MIBValue.size());
}

std::size_t TMySNMPInfo::EstimatedSize() const {
    // Example: one binding "1.3.6.1.2.1.1.1.0" with value "x" under community "public" gives 64 +
    // 6 + 17 + 1 + 24 = 112. It indexes MIBValue by MIBOID's count, so MIBValue must already be
    // padded.
    std::size_t size = kMessageOverhead + fCommunity.size() + Enterprise.size();
    for (std::size_t i = 0; i < MIBOID.size(); ++i) {
        size += MIBOID[i].size() + MIBValue[i].Text.size() + kVarBindOverhead;
    }
    return size;
}

void TMySNMPInfo::WriteVarBindList(TBerWriter& writer) const {
    const std::size_t list = writer.Begin(kSequenceTag);
    for (std::size_t i = 0; i < MIBOID.size(); ++i) {
        const std::size_t varbind = writer.Begin(kSequenceTag);
        WriteVarBind(writer, MIBOID[i], MIBValue[i].Text,
                     GetValueType(static_cast<std::int32_t>(i)));
        writer.End(varbind);
    }
    writer.End(list);
}

void TMySNMPInfo::WriteMessage(std::string& out, bool trap) {
    MIBPad();
    TBerWriter writer(out, EstimatedSize());
    const std::size_t message = writer.Begin(kSequenceTag);
    writer.SignedIntItem(Version, kIntegerTag);
    writer.Item(fCommunity, kOctetStringTag);
    // Traps also carry the stored PDUType; EncodeTrap does not set it to 0xA4.
    const std::size_t pdu = writer.Begin(PDUType);
    if (trap) {
        const std::size_t enterprise = writer.Begin(kObjectIdTag);
        WriteOidTextToBer(writer, Enterprise);
        writer.End(enterprise);
        const std::size_t agent = writer.Begin(kIpAddressTag);
        WriteIpTextToOctets(writer, Host);
        writer.End(agent);
        writer.SignedIntItem(GenTrap, kIntegerTag);
        writer.SignedIntItem(SpecTrap, kIntegerTag);
        // The time stamp takes the signed encoder, unlike a TimeTicks value.
        writer.SignedIntItem(TimeTicks, kTimeTicksTag);
    } else {
        writer.SignedIntItem(ID, kIntegerTag);
        writer.SignedIntItem(ErrorStatus, kIntegerTag);
        writer.SignedIntItem(ErrorIndex, kIntegerTag);
    }
    WriteVarBindList(writer);
    writer.End(pdu);
    writer.End(message);
}

std::string TMySNMPInfo::EncodeBuf() {
    std::string out;
    WriteMessage(out, false);  // its writer has cut `out` to size when it returns
    return out;
}

bool TMySNMPInfo::EncodeTrap() {
    Buffer.clear();
    WriteMessage(Buffer, true);
    return true;
}

std::int64_t TMySNMPInfo::DecodeHeader(TOctetCursor& cursor) {
    const std::uint32_t outerLength = cursor.TakeLength();
    // Computed in 64 bits, so a position plus a length near 2^32 cannot overflow. It marks where
    // the message content ends, and DecodeVarBinds stops there.
    const std::int64_t end = std::int64_t{cursor.Position()} + outerLength;
    const std::int32_t version = ItemInteger(LocateItem(cursor), 0);
    // Assigning the community may reset the record; the version read survives that reset.
    SetCommunity(ItemText(LocateItem(cursor)));
    Version = version;
    return end;
}

void TMySNMPInfo::DecodeVarBinds(TOctetCursor& cursor, std::int64_t end) {
    // The list's SEQUENCE and each binding's SEQUENCE are located but not examined. The loop ends
    // at the message end, or at the first empty name, which is also what a missing item gives.
    LocateItem(cursor);  // the varbind list
    while (cursor.Position() < end) {
        LocateItem(cursor);  // the varbind
        std::string name = ItemText(LocateItem(cursor));
        if (name.empty()) {
            break;
        }
        const TItemView value = LocateItem(cursor);
        MIBAdd(std::move(name), ItemText(value), value.type);
        // The raw content octets are kept beside the text, in the entry MIBAdd just filled.
        MIBValue[MIBOID.size() - 1].Octets = value.content;
    }
}

void TMySNMPInfo::DecodeBuf(std::string_view buffer) {
    TOctetCursor cursor(buffer, kLengthPosition);
    const std::int64_t end = DecodeHeader(cursor);
    PDUType = ItemInteger(LocateItem(cursor), 0);
    ID = ItemInteger(LocateItem(cursor), 0);
    // For a GetBulk PDU, this item and the next hold non-repeaters and max-repetitions, yet they
    // land in ErrorStatus and ErrorIndex.
    ErrorStatus = ItemInteger(LocateItem(cursor), 0);
    ErrorIndex = ItemInteger(LocateItem(cursor), 0);
    DecodeVarBinds(cursor, end);
}

bool TMySNMPInfo::DecodeTrap() {
    TOctetCursor cursor(Buffer, kLengthPosition);
    const std::int64_t end = DecodeHeader(cursor);
    // A missing PDU item leaves PDUType at 0xA4, where DecodeBuf uses 0.
    PDUType = ItemInteger(LocateItem(cursor), kTrapPdu);
    Enterprise = ItemText(LocateItem(cursor));
    Host = ItemText(LocateItem(cursor));
    GenTrap = ItemInteger(LocateItem(cursor), 0);
    SpecTrap = ItemInteger(LocateItem(cursor), 0);
    TimeTicks = ItemInteger(LocateItem(cursor), 0);
    DecodeVarBinds(cursor, end);
    return true;
}
