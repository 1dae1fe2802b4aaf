#include "app/mac_lookup.h"

#include <arpa/inet.h>

#include "app/code_page.h"

QString FormatMAC(const TMacAddress& octets, const QString& separator) {
    QString text;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += QStringLiteral("%1").arg(octets[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString GetMACFromIP(const QString& ip, QChar separator) {
    const QByteArray octets = TextToOctets(ip);
    // The all-ones answer of a text that does not parse is looked up like any address: it is
    // the limited broadcast, which has no MAC address.
    const in_addr_t address = inet_addr(octets.constData());
    const std::optional<TMacAddress> mac = ResolveNeighbour(address);
    return mac ? FormatMAC(*mac, QString(separator)) : QString();
}
