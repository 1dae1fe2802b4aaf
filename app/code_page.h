#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// The window thread's 16-bit text as the 8-bit text of the request's address, the address handed
// to the MAC lookup and the export file, in the system's ANSI code page. Linux has none, so
// Windows-1252 stands in for it there (discovery/code_page.h), with a best fit of the window's own.

// On Windows, the system's conversion with its best fit. On Linux, one octet per character (a
// surrogate pair counts as one character), and a character outside the code page takes its best
// fit: the base character of its compatibility decomposition (form KD) when that decomposition is
// the base followed only by non-spacing marks and the base is in the code page ("ā" gives "a",
// "Ａ" gives "A"); else the default character "?". No byte-order mark.
QByteArray TextToOctets(const QString& text);

// TextToOctets for the agent list's export (TAgentList::TTextToOctets).
inline std::string WindowTextToOctets(std::u16string_view text) {
    return TextToOctets(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())))
        .toStdString();
}
