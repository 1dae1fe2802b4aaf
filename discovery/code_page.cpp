/*
 * Maps single octets to characters and back for the portable code page. Only the 32 octets
 * 0x80-0x9F go through a table; every other octet is the character of its own value.
 */
#include "discovery/code_page.h"

#include <array>

namespace {

constexpr std::uint8_t kFirstTableOctet = 0x80;
constexpr std::uint8_t kFirstLatin1Octet = 0xA0;
constexpr char32_t kLastLatin1Character = 0xFF;

// Characters of the octets 0x80-0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98-0x9F
};

}  // namespace

char16_t CodePageCharacter(std::uint8_t octet) {
    // For example, 0x80 indexes entry 0 and gives 0x20AC, while 0xA0 falls through and gives 0xA0.
    if (octet >= kFirstTableOctet && octet < kFirstLatin1Octet) {
        return kHighControlRange[octet - kFirstTableOctet];
    }
    return octet;
}

std::optional<char> CodePageOctet(char32_t character) {
    // Characters below 0x80 or in 0xA0-0xFF map to themselves; one in 0x80-0x9F maps only if the
    // table holds it.
    if (character < kFirstTableOctet ||
        (character >= kFirstLatin1Octet && character <= kLastLatin1Character)) {
        return static_cast<char>(character);
    }
    // Linear search of the 32 entries: 0x20AC is found at index 0 and gives octet 0x80; a
    // character that is not found gives nothing.
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == character) {
            return static_cast<char>(kFirstTableOctet + i);
        }
    }
    return std::nullopt;
}
