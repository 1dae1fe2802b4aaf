#pragma once

// The windows' discovery request octet for octet, as the codec's tests and both windows' tests
// expect it on the wire.

#include <string>

#include "tests/snmp/octets.h"

inline const std::string kDiscoveryRequestOctets = Octets({
    0x30, 0x26,                                                  // message, 38 octets
    0x02, 0x01, 0x00,                                            // version 0 (SNMPv1)
    0x04, 0x06, 'm',  'e',  'r',  'l',  'a',  'k',               // community "merlak"
    0xA0, 0x19,                                                  // GetRequest PDU, 25 octets
    0x02, 0x01, 0x00,                                            // request ID 0
    0x02, 0x01, 0x00,                                            // error status 0
    0x02, 0x01, 0x00,                                            // error index 0
    0x30, 0x0E,                                                  // varbind list, 14 octets
    0x30, 0x0C,                                                  // varbind, 12 octets
    0x06, 0x08, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00,  // name 1.3.6.1.2.1.1.1.0
    0x04, 0x00,                                                  // value: empty OCTET STRING
});
