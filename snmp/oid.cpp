#include "snmp/oid.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "snmp/ber_writer.h"
#include "snmp/octet_cursor.h"
#include "snmp/parse_integer.h"

namespace {

// Base-128 groups carry seven bits each; the high bit flags that more follow.
constexpr int kSubIdBits = 7;
constexpr std::uint8_t kMoreFollows = 0x80;
constexpr std::size_t kMaxSubIdOctets = 5;
// The first arc stops at 2 (joint-iso-itu-t), whose second arc has no bound.
constexpr std::uint32_t kLastFirstArc = 2;
// Up to nine decimal digits always fit in 31 bits.
constexpr std::size_t kPlainArcDigits = 9;
// A one-octet sub-identifier takes at most four characters ("127."); the first sub-identifier
// and one cut by the end of the content take a few more.
constexpr std::size_t kTextPerOctet = 4;
constexpr std::size_t kTextSlack = 8;
// Texts up to this size are built on the stack, so that the result is allocated only once.
constexpr std::size_t kLocalTextRoom = 256;

std::int32_t TakeArc(std::string_view& text) {
    const std::size_t dot = text.find('.');
    const std::int32_t arc = ParseInteger(text.substr(0, dot), 0);
    text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    return arc;
}

// Writes one sub-identifier at `out`, which has room for kMaxSubIdOctets, and returns its end.
char* PutSubId(char* out, std::uint32_t value) {
    if (value < kMoreFollows) {
        *out = static_cast<char>(value);
        return out + 1;
    }
    std::size_t count = 2;
    while (count < kMaxSubIdOctets && (value >> (kSubIdBits * count)) != 0) {
        ++count;
    }
    for (std::size_t i = count; i > 0; --i) {
        const auto more = i == count ? 0U : kMoreFollows;
        out[i - 1] = static_cast<char>((value & 0x7F) | more);
        value >>= kSubIdBits;
    }
    return out + count;
}

void WriteSubId(TBerWriter& writer, std::uint32_t value) {
    writer.Ensure(kMaxSubIdOctets);
    writer.Advance(static_cast<std::size_t>(PutSubId(writer.Next(), value) - writer.Next()));
}

// The usual OID text, digits and dots only with arcs of at most nine digits, in one pass over its
// characters and without a range check. It reads the arcs exactly as TakeArc does: every piece
// between dots is an arc, except an empty last piece after a dot, and missing first two arcs are
// 0. Any other text writes nothing and gives false, for the arc-by-arc path.
bool WritePlainOid(TBerWriter& writer, std::string_view text) {
    // A piece of k digits takes at most k octets, an empty one 1 octet paired with its dot; the
    // first two arcs together take at most kMaxSubIdOctets.
    writer.Ensure(text.size() + kMaxSubIdOctets + 1);
    char* const start = writer.Next();
    char* out = start;
    std::uint32_t firstArc = 0;
    std::size_t index = 0;
    const auto emit = [&](std::uint32_t arc) {
        if (index == 0) {
            firstArc = arc;
        } else if (index == 1) {
            out = PutSubId(out, firstArc * kArcsPerFirstSubId + arc);
        } else {
            out = PutSubId(out, arc);
        }
        ++index;
    };
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '.') {
            emit(value);
            value = 0;
            digits = 0;
            continue;
        }
        const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
        if (digit > 9 || ++digits > kPlainArcDigits) {
            return false;
        }
        value = value * 10 + digit;
    }
    if (digits > 0 || text.empty()) {
        emit(value);
    }
    while (index < 2) {
        emit(0);
    }
    writer.Advance(static_cast<std::size_t>(out - start));
    return true;
}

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
        WriteSubId(writer, static_cast<std::uint32_t>(value));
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
    const std::int32_t arc = TakeArc(rest);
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
    if (WritePlainOid(writer, text)) {
        return;
    }
    const auto first = static_cast<std::uint32_t>(TakeArc(text));
    const auto second = static_cast<std::uint32_t>(TakeArc(text));
    WriteSubId(writer, first * kArcsPerFirstSubId + second);
    while (!text.empty()) {
        WriteSubId(writer, static_cast<std::uint32_t>(TakeArc(text)));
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
