#pragma once

#include <QChar>
#include <QString>

#include "discovery/neighbour_table.h"

// Six groups of two upper-case hexadecimal digits joined by `separator`: 00-1A-2B-3C-4D-5E.
QString FormatMAC(const TMacAddress& octets, const QString& separator);

// The MAC address of the agent at `ip` (dotted decimal) formatted with `separator`, or the empty
// text when the text is no IPv4 address, the agent is not on a directly attached link, or it
// does not answer ARP in time. Never raises; may block the calling thread up to
// kNeighbourResolveTimeout.
QString GetMACFromIP(const QString& ip, QChar separator);
