#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The 8-bit code page of agents' descriptions and of the export file: on Windows the system's ANSI
// code page; elsewhere Windows-1252 stands in for it, where every octet is one character and
// ASCII passes unchanged both ways.

// Octets 0x00-0x7F and 0xA0-0xFF are the character of the same value, 0x80-0x9F go through the
// Windows-1252 table; its five undefined octets (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the control
// character of the same value, as Windows decodes them.
char16_t CodePageCharacter(std::uint8_t octet);

// The octet of a character of the code page; nothing for any other character.
std::optional<char> CodePageOctet(char32_t character);

// Octets of the code page as text. On Windows through the system's conversion
// (MultiByteToWideChar, no flags); elsewhere one character per octet of the Windows-1252 table.
std::u16string CodePageToText(std::string_view octets);

// Text as octets of the code page. On Windows through the system's conversion
// (WideCharToMultiByte, no flags): a character that the code page lacks takes its best fit where
// the code page has one, else the default character. Elsewhere such a character becomes "?".
std::string TextToCodePage(std::u16string_view text);

// What a file of text in the code page begins with: the UTF-8 byte-order mark when the system's
// ANSI code page is UTF-8 (65001, Windows only), else nothing.
std::string CodePageByteOrderMark();
