#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The 8-bit code page of agents' descriptions and of the export file. Windows-1252 stands in for
// the system's ANSI code page: every octet is one character and ASCII passes unchanged both ways.

// Octets 0x00-0x7F and 0xA0-0xFF are the character of the same value, 0x80-0x9F go through the
// Windows-1252 table; its five undefined octets (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the control
// character of the same value, as Windows decodes them.
char16_t CodePageCharacter(std::uint8_t octet);

// The octet of a character of the code page; nothing for any other character.
std::optional<char> CodePageOctet(char32_t character);

// One character per octet.
std::u16string CodePageToText(std::string_view octets);
