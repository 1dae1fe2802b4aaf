#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// Conversion between the window thread's 16-bit text and the 8-bit text of agents' descriptions,
// the address handed to the MAC lookup and the export file, in the system's ANSI code page. Linux
// has none, so Windows-1252 stands in for it there: every octet is one character and ASCII passes
// unchanged both ways.

// On Linux, octets 0x00-0x7F and 0xA0-0xFF become the character of the same value, 0x80-0x9F go
// through the Windows-1252 table; its five undefined octets (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the control character of the same value, as Windows decodes them.
QString OctetsToText(const std::string& octets);
QString OctetsToText(const QByteArray& octets);

// On Windows, the system's conversion with its best fit. On Linux, one octet per character (a
// surrogate pair counts as one character), and a character outside the code page takes its best
// fit: the base character of its compatibility decomposition (form KD) when that decomposition is
// the base followed only by non-spacing marks and the base is in the code page ("ā" gives "a",
// "Ａ" gives "A"); else the default character "?". No byte-order mark.
QByteArray TextToOctets(const QString& text);
