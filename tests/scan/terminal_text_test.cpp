#include "scan/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TerminalText, NoControlReachesTheTerminal) {
    struct TCase {
        std::string Text;
        const char* Expected;
    };
    const TCase cases[] = {
        {"Imprimante du café", "Imprimante du café"},
        {"ligne 1\r\nligne 2\t!", "ligne 1  ligne 2 !"},
        {std::string("nul\0here", 8), "nul here"},
        // An escape sequence that would clear the screen, and DEL.
        {"\x1B[2Jclear\x7F", " [2Jclear "},
        // The C1 controls in UTF-8: U+0080, U+0085 (next line), U+009B (CSI), U+009D (OSC),
        // U+009F; U+00A0 is the first character after them.
        {"\xC2\x80"
         "a\xC2\x85"
         "b\xC2\x9B"
         "c\xC2\x9D"
         "8;;x\xC2\x9F"
         "d\xC2\xA0",
         " a b c 8;;x d\xC2\xA0"},
        // Octets that are no UTF-8, which a terminal of another code page reads as C1 controls.
        {"\x9D"
         "8;;x\x07"
         "Z\x9B",
         "\xEF\xBF\xBD"
         "8;;x Z\xEF\xBF\xBD"},
        {"", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TerminalText(c.Text), c.Expected);
    }
}

}  // namespace
