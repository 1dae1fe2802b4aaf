#include "snmp/oid.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "snmp/ber_writer.h"
#include "snmp/dotted_number.h"
#include "snmp/octet_cursor.h"

namespace {

// 32 bits in groups of seven.
constexpr std::size_t kMaxSubIdOctets = 5;
// The first arc stops at 2 (joint-iso-itu-t), whose second arc has no bound.
constexpr std::uint32_t kLastFirstArc = 2;
// A one-octet sub-identifier takes at most four characters ("127."); the first sub-identifier
// and one cut by the end of the content take a few more.
constexpr std::size_t kTextPerOctet = 4;
constexpr std::size_t kTextSlack = 8;
// Texts up to this size are built on the stack, so that the result is allocated only once.
constexpr std::size_t kLocalTextRoom = 256;

// Reads one sub-identifier from [at, last) and moves `at` past it. One cut by `last` ends as
// though an octet 00 followed: one more shift, and `cut` is set.
std::uint32_t TakeSubId(const std::uint8_t*& at, const std::uint8_t* last, bool& cut) {
    std::uint32_t value = 0;
    for (;;) {
        if (at == last) {
            cut = true;
            return value << kSubIdBits;
        }
        const std::uint8_t octet = *at++;
        value = (value << kSubIdBits) | (octet & 0x7FU);
        if (!(octet & kMoreFollows)) {
            return value;
        }
    }
}

void WriteArc(char*& out, char* end, std::uint32_t arc) {
    if (arc < 10) {
        *out++ = static_cast<char>('0' + arc);
    } else {
        out = std::to_chars(out, end, arc).ptr;
    }
}

// Writes the dotted text of `content` into [out, end), which holds kTextPerOctet characters per
// octet plus kTextSlack, and returns where the text ends.
char* WriteOidText(std::string_view content, char* out, char* end) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(content.data());
    const auto* const last = at + content.size();
    bool first = true;
    bool cut = false;
    while (at != last) {
        const std::uint32_t value = TakeSubId(at, last, cut);
        if (first) {
            const std::uint32_t firstArc = std::min(value / kArcsPerFirstSubId, kLastFirstArc);
            WriteArc(out, end, firstArc);
            *out++ = '.';
            WriteArc(out, end, value - firstArc * kArcsPerFirstSubId);
            first = false;
        } else {
            *out++ = '.';
            WriteArc(out, end, value);
        }
    }
    return out;
}

}  // namespace

std::string EncodeSubId(std::int32_t value) {
    std::string out;
    {
        TBerWriter writer(out, kMaxSubIdOctets);
        writer.SubId(static_cast<std::uint32_t>(value));
    }  // the writer cuts `out` to what it wrote
    return out;
}

std::int32_t DecodeSubId(std::int32_t& position, std::string_view content) {
    TOctetCursor cursor(content, position);
    const std::uint64_t remaining = cursor.Remaining();
    std::uint32_t value = 0;
    if (remaining == 0) {
        cursor.Skip(1);  // outside the content an octet reads as 00
    } else {
        const auto* const start = reinterpret_cast<const std::uint8_t*>(cursor.Here());
        const auto* at = start;
        bool cut = false;
        value = TakeSubId(at, start + remaining, cut);
        cursor.Skip(static_cast<std::uint64_t>(at - start) + (cut ? 1 : 0));
    }
    position = cursor.Position();
    return static_cast<std::int32_t>(value);
}

std::int32_t TakeOidArc(std::string& text) {
    std::string_view rest = text;
    const std::int32_t arc = TakeDottedNumber(rest);
    text.erase(0, text.size() - rest.size());
    return arc;
}

std::string OidTextToBer(std::string_view text) {
    std::string out;
    {
        TBerWriter writer(out, text.size() + 1);
        WriteOidTextToBer(writer, text);
    }  // the writer cuts `out` to what it wrote
    return out;
}

void WriteOidTextToBer(TBerWriter& writer, std::string_view text) {
    const auto first = static_cast<std::uint32_t>(TakeDottedNumber(text));
    const auto second = static_cast<std::uint32_t>(TakeDottedNumber(text));
    writer.SubId(first * kArcsPerFirstSubId + second);
    while (!text.empty()) {
        writer.SubId(static_cast<std::uint32_t>(TakeDottedNumber(text)));
    }
}

std::string BerToOidText(std::string_view content) {
    const std::size_t room = content.size() * kTextPerOctet + kTextSlack;
    if (room <= kLocalTextRoom) {
        std::array<char, kLocalTextRoom> local;
        return {local.data(), WriteOidText(content, local.data(), local.data() + room)};
    }
    std::string text(room, '\0');
    text.resize(static_cast<std::size_t>(WriteOidText(content, text.data(), text.data() + room) -
                                         text.data()));
    return text;
}
