/*
 * Converts through the Windows ANSI code page with a two-call pattern: the first call asks for the
 * output length, the second converts into a buffer of exactly that size.
 */
#include <windows.h>

#include "discovery/code_page.h"

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// Descriptions and export lines are far shorter than the calls' int lengths can count.
int Length(std::size_t size) {
    return static_cast<int>(size);
}

}  // namespace

std::u16string CodePageToText(std::string_view octets) {
    // The calls fail on a zero length, so empty input returns here.
    if (octets.empty()) {
        return {};
    }
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, octets.data(), Length(octets.size()), nullptr, 0);
    // A failed length query returns 0, which leaves the text empty rather than failing.
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, octets.data(), Length(octets.size()),
                          reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

std::string TextToCodePage(std::u16string_view text) {
    if (text.empty()) {
        return {};
    }
    // On Windows wchar_t is 16-bit UTF-16 like char16_t, so the buffer is passed without
    // conversion.
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, wide, Length(text.size()), nullptr, 0, nullptr, nullptr);
    std::string octets(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, Length(text.size()), octets.data(), size, nullptr,
                          nullptr);
    return octets;
}

std::string CodePageByteOrderMark() {
    // The mark is written only under the UTF-8 ANSI code page; in any other code page the export
    // starts with its header line.
    return ::GetACP() == CP_UTF8 ? kUtf8ByteOrderMark : "";
}
