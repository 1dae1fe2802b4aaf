#pragma once

#include <string>
#include <string_view>

// `text` as it may reach a terminal: what agents, vendor listings or names carry can hold
// controls that a terminal obeys (an escape, an operating system command U+009D that swallows
// what follows). Each C0 control, DEL and C1 control (U+0000 to U+001F, U+007F to U+009F) becomes
// a space, and each malformed UTF-8 sequence one U+FFFD, so that no octet of the result starts a
// control in a UTF-8 terminal or in one that reads octets 0x80 to 0x9F as C1 controls.
std::string TerminalText(std::string_view text);
