#include "scan/console_output_windows.h"

#include <algorithm>

#include "discovery/utf8.h"

namespace {

// WriteConsoleW's buffer is bounded; long texts go in pieces of this many units.
constexpr std::size_t kPieceUnits = 8192;

// The length of the text's longest start that does not end inside a UTF-8 sequence.
std::size_t WholeCharacters(const std::string& text) {
    const std::size_t last = text.size();
    // A sequence is at most four octets: its lead, if cut, is among the last three.
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, last); ++back) {
        const auto octet = static_cast<unsigned char>(text[last - back]);
        if ((octet & 0xC0) == 0x80) {
            continue;
        }
        const std::size_t length = octet >= 0xF0 ? 4 : octet >= 0xE0 ? 3 : octet >= 0xC0 ? 2 : 1;
        return length > back ? last - back : last;
    }
    return last;
}

}  // namespace

TConsoleOutput::int_type TConsoleOutput::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        FPending += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
}

std::streamsize TConsoleOutput::xsputn(const char* text, std::streamsize count) {
    FPending.append(text, static_cast<std::size_t>(count));
    return count;
}

int TConsoleOutput::sync() {
    const std::size_t whole = WholeCharacters(FPending);
    const std::u16string wide = Utf8ToUtf16(std::string_view(FPending).substr(0, whole));
    FPending.erase(0, whole);
    for (std::size_t done = 0; done < wide.size();) {
        const auto units = static_cast<DWORD>(std::min(kPieceUnits, wide.size() - done));
        DWORD written = 0;
        if (!::WriteConsoleW(FConsole, wide.data() + done, units, &written, nullptr) ||
            written == 0) {
            return -1;
        }
        done += written;
    }
    return 0;
}
