#pragma once

#include <string>

#include "snmp/snmp_info.h"

// A GetResponse whose one binding is sysDescr with `description` as OCTET STRING content.
inline std::string SysDescrResponse(const std::string& description) {
    TMySNMPInfo response("merlak", 0);
    response.PDUType = 0xA2;                                  // GetResponse
    response.MIBAdd("1.3.6.1.2.1.1.1.0", description, 0x04);  // OCTET STRING
    return response.EncodeBuf();
}
