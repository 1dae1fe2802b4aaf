#include "snmp/v3_discovery.h"

#include "snmp/ber.h"
#include "snmp/item_reader.h"
#include "snmp/parse_integer.h"

namespace {

constexpr std::int32_t kSnmpV3 = 3;
constexpr std::int32_t kUserBasedSecurity = 3;
// The largest UDP payload over IPv4: the largest message the probe's sender can take.
constexpr std::int32_t kLargestMessage = 65507;
// No authentication, no privacy, a Report wanted.
constexpr char kReportableFlag = 0x04;

// A UDP payload never exceeds this; refusing longer input keeps every position far inside the
// codec's signed 32-bit positions.
constexpr std::size_t kLargestDatagram = 65535;

std::string Integer(std::int32_t value) {
    return EncodeItem(EncodeSignedInt(value), kIntegerTag);
}

std::string OctetString(std::string_view octets) {
    return EncodeItem(octets, kOctetStringTag);
}

// The largest engine boots and time (RFC 3414, section 2.2).
constexpr std::uint64_t kLargestEngineClock = 2147483647;

// An INTEGER's content read as engine boots or time; none outside 0..kLargestEngineClock. The
// value is accumulated only while it stays in range, so that no length of content can overflow.
std::optional<std::int32_t> EngineClock(std::string_view content) {
    if (content.empty() || (static_cast<std::uint8_t>(content.front()) & 0x80) != 0) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char octet : content) {
        value = (value << 8) | static_cast<std::uint8_t>(octet);
        if (value > kLargestEngineClock) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(value);
}

// Reads the items that lie one after the other in `items`, the content of the item that holds
// them. Each read first checks that the whole item lies inside `items`. The first read that
// finds no such item, or another tag than the one wanted, marks the decoding failed through a
// flag that the cursor shares with those it enters; from then on every read gives empty text.
class TItemCursor {
  public:
    TItemCursor(std::string_view items, bool& failed) : FItems(items), FFailed(failed) {}

    bool AtEnd() const { return Left() == 0; }
    void Fail() { FFailed = true; }

    // The tag of the next item, or -1 when none is left.
    std::int32_t NextTag() const {
        return AtEnd() ? -1 : static_cast<std::uint8_t>(FItems[Index(FPosition)]);
    }

    // The content of the next item, which must have `tag`.
    std::string_view Content(std::int32_t tag) {
        Expect(tag);
        std::int32_t start = 0;
        std::string_view content;
        Locate(start, content);
        return content;
    }

    // The items inside the next item, which must have `tag`.
    TItemCursor Enter(std::int32_t tag) { return {Content(tag), FFailed}; }

    // The text of the next item, which must have `tag`, as ReadItem gives it.
    std::string Text(std::int32_t tag) {
        Expect(tag);
        return Value().Text;
    }

    std::int32_t Integer() { return ParseInteger(Text(kIntegerTag), 0); }

    // The next item's text and tag as ReadItem gives them, whatever the tag.
    TMIBValue Value() {
        std::int32_t start = 0;
        std::string_view content;
        TMIBValue value;
        if (Locate(start, content)) {
            value.Text = ReadItem(start, FItems, value.TypeCode);
        }
        return value;
    }

  private:
    static std::size_t Index(std::int32_t position) {
        return static_cast<std::size_t>(position - 1);
    }

    std::size_t Left() const {
        const std::size_t used = Index(FPosition);
        return FFailed || used >= FItems.size() ? 0 : FItems.size() - used;
    }

    void Expect(std::int32_t tag) {
        if (NextTag() != tag) {
            Fail();
        }
    }

    // Finds the next item's start (a position in `items`) and content, and moves past the item.
    bool Locate(std::int32_t& start, std::string_view& content) {
        if (Left() < 2) {
            Fail();
            return false;
        }
        start = FPosition;
        std::int32_t position = FPosition + 1;
        const std::uint32_t length = DecodeLength(position, FItems);
        if (Index(position) > FItems.size() || length > FItems.size() - Index(position)) {
            Fail();
            return false;
        }
        content = FItems.substr(Index(position), length);
        FPosition = position + static_cast<std::int32_t>(length);
        return true;
    }

    std::string_view FItems;
    bool& FFailed;
    std::int32_t FPosition = 1;
};

// msgGlobalData: message ID, largest message size, flags (one octet), security model.
void DecodeHeader(TItemCursor& message, TV3Report& report) {
    TItemCursor header = message.Enter(kSequenceTag);
    report.MsgID = header.Integer();
    header.Integer();
    const std::string_view flags = header.Content(kOctetStringTag);
    report.SecurityModel = header.Integer();
    if (flags.size() != 1) {
        header.Fail();
        return;
    }
    report.MsgFlags = static_cast<std::uint8_t>(flags.front());
}

// The user-based security parameters, an OCTET STRING that holds a SEQUENCE.
void DecodeSecurity(TItemCursor& message, TV3Report& report) {
    TItemCursor parameters = message.Enter(kOctetStringTag);
    TItemCursor security = parameters.Enter(kSequenceTag);
    report.EngineID = security.Content(kOctetStringTag);
    report.EngineBoots = EngineClock(security.Content(kIntegerTag));
    report.EngineTime = EngineClock(security.Content(kIntegerTag));
    report.UserName = security.Content(kOctetStringTag);
    security.Content(kOctetStringTag);  // authentication parameters
    security.Content(kOctetStringTag);  // privacy parameters
}

// The scoped PDU, in plain text: context engine ID, context name, the Report.
void DecodeScopedPdu(TItemCursor& message, TV3Report& report) {
    TItemCursor scoped = message.Enter(kSequenceTag);
    report.ContextEngineID = scoped.Content(kOctetStringTag);
    scoped.Content(kOctetStringTag);
    report.PDUType = scoped.NextTag();
    TItemCursor pdu = scoped.Enter(kReportPdu);
    report.RequestID = pdu.Integer();
    pdu.Integer();  // error status
    pdu.Integer();  // error index
    TItemCursor bindings = pdu.Enter(kSequenceTag);
    if (!bindings.AtEnd()) {
        TItemCursor binding = bindings.Enter(kSequenceTag);
        report.FirstOID = binding.Text(kObjectIdTag);
        report.FirstValue = binding.Value();
    }
}

}  // namespace

std::string EncodeV3DiscoveryProbe(std::int32_t msgID, std::int32_t requestID) {
    const std::string header =
        EncodeItem(Integer(msgID) + Integer(kLargestMessage) + OctetString({&kReportableFlag, 1}) +
                       Integer(kUserBasedSecurity),
                   kSequenceTag);
    // Empty engine ID, boots 0, time 0, empty user name, authentication and privacy parameters.
    const std::string security = EncodeItem(OctetString({}) + Integer(0) + Integer(0) +
                                                OctetString({}) + OctetString({}) + OctetString({}),
                                            kSequenceTag);
    const std::string request =
        EncodeItem(Integer(requestID) + Integer(0) + Integer(0) + EncodeItem({}, kSequenceTag),
                   kGetRequestPdu);
    // Empty context engine ID and context name.
    const std::string scopedPdu =
        EncodeItem(OctetString({}) + OctetString({}) + request, kSequenceTag);
    return EncodeItem(Integer(kSnmpV3) + header + OctetString(security) + scopedPdu, kSequenceTag);
}

TV3Report DecodeV3Report(std::string_view message) {
    if (message.size() > kLargestDatagram) {
        return {};
    }
    bool failed = false;
    TV3Report report;
    TItemCursor datagram(message, failed);
    TItemCursor whole = datagram.Enter(kSequenceTag);
    report.Version = whole.Integer();
    DecodeHeader(whole, report);
    DecodeSecurity(whole, report);
    DecodeScopedPdu(whole, report);
    if (failed || report.Version != kSnmpV3 || report.SecurityModel != kUserBasedSecurity ||
        report.PDUType != kReportPdu) {
        return {};
    }
    report.Valid = true;
    return report;
}
