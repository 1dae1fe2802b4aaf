// The scanner's export in the system's ANSI code page, which Wine takes from the locale: ctest
// runs these tests under a Western (1252), a UTF-8 (65001) and a Japanese (932) one. The window
// exports the text it shows, encoded again in the code page; where octets and characters do not
// pair off, that is not the octets received, and the scanner must write the same.
#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "discovery/code_page.h"
#include "discovery/utf8.h"
#include "scan/record_output.h"
#include "tests/scan/agent_fixture.h"

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kHeader[] = "\"IP address\";\"MAC address (IP ARP)\";Description\r\n";

TEST(CsvTextInTheSystemsCodePage, TheWindowsExportOfTheTextShown) {
    // "café" and a euro sign in Windows-1252.
    const TAgentRecord agent = DescribedAgent(0xC612000D, "198.18.0.13", "caf\xE9 \x80");
    std::string byteOrderMark;
    std::string description;
    switch (::GetACP()) {
        case 1252:
            // Every octet is one character: the octets received.
            description = "caf\xE9 \x80";
            break;
        case 65001:
            // Each octet that starts no UTF-8 sequence is shown as U+FFFD.
            byteOrderMark = kUtf8ByteOrderMark;
            description = "caf\xEF\xBF\xBD \xEF\xBF\xBD";
            break;
        case 932:
            // E9 leads a pair that 20 cannot end: both are shown as U+30FB, 81 45 in the code
            // page; 80 stands for itself.
            description = "caf\x81\x45\x80";
            break;
        default:
            GTEST_SKIP() << "no expectation for code page " << ::GetACP();
    }
    EXPECT_EQ(CsvText({agent}, false),
              byteOrderMark + kHeader + "\"198.18.0.13\";\"\";" + description + "\r\n");
    // The JSON line shows the same text.
    EXPECT_EQ(nlohmann::json::parse(JsonLine(agent))["description"],
              Utf16ToUtf8(CodePageToText(description)));
}

}  // namespace
