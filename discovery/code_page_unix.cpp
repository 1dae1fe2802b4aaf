#include "discovery/code_page.h"

namespace {

constexpr char kMissingCharacter = '?';

}  // namespace

std::u16string CodePageToText(std::string_view octets) {
    std::u16string text;
    text.reserve(octets.size());
    for (const char octet : octets) {
        text.push_back(CodePageCharacter(static_cast<std::uint8_t>(octet)));
    }
    return text;
}

std::string TextToCodePage(std::u16string_view text) {
    std::string octets;
    octets.reserve(text.size());
    for (const char16_t character : text) {
        octets += CodePageOctet(character).value_or(kMissingCharacter);
    }
    return octets;
}

std::string CodePageByteOrderMark() {
    return {};
}
