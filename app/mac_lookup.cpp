/*
 * Adapts MAC formatting and lookup to Qt text, converting the address and the separator to
 * code-page octets first.
 */
#include "app/mac_lookup.h"

#include "app/code_page.h"
#include "discovery/mac_address.h"

QString FormatMAC(const TMacAddress& octets, const QString& separator) {
    return QString::fromStdString(::FormatMAC(octets, separator.toStdString()));
}

QString GetMACFromIP(const QString& ip, QChar separator) {
    return QString::fromLatin1(
        ::GetMACFromIP(TextToOctets(ip).toStdString(), TextToOctets(QString(separator)).front()));
}
