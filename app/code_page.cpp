/*
 * Turns code-page octets into window text, from a standard string or a byte array, through
 * CodePageToText.
 */
#include "app/code_page.h"

#include <string_view>

#include "discovery/code_page.h"

QString OctetsToText(const std::string& octets) {
    return QString::fromStdU16String(CodePageToText(octets));
}

QString OctetsToText(const QByteArray& octets) {
    return QString::fromStdU16String(CodePageToText(
        std::string_view(octets.constData(), static_cast<std::size_t>(octets.size()))));
}
