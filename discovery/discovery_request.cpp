/*
 * Builds the request in the caller's record. The record is cleared with the community, aimed at
 * the host and set to GetRequest with one sysDescr binding of empty octet-string value, then
 * encoded.
 */
#include "discovery/discovery_request.h"

#include "snmp/snmp_info.h"

std::string EncodeDiscoveryRequest(TMySNMPInfo& record, const std::string& host,
                                   const std::string& community, std::int32_t version) {
    record.Clear(community, "", 0);
    record.Host = host;
    record.Version = version;
    record.PDUType = kGetRequestPdu;
    record.MIBAdd(kSysDescrOid, "", kOctetString);
    return record.EncodeBuf();
}
