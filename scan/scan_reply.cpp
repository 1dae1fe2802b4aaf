/*
 * Classifies one received datagram, trying it as a well-formed SNMPv3 message first. Otherwise it
 * is read as a version 1 or 2c message through the caller's record, which is left filled in.
 */
#include "scan/scan_reply.h"

#include "discovery/discovery_request.h"
#include "snmp/pdu_types.h"
#include "snmp/v3_discovery.h"

namespace {

constexpr std::int32_t kSnmpVersion3 = 3;

}  // namespace

TScanReply ReadScanReply(TMySNMPInfo& record, std::string_view datagram) {
    TScanReply reply;
    const TV3Report report = DecodeV3Report(datagram);
    // A valid v3 message that is not a Report stops here as no reply, before the community decoder
    // sees it.
    if (report.Valid) {
        if (report.PDUType == kReportPdu) {
            reply.Kind = TScanReply::TKind::Report;
            reply.MsgID = report.MsgID;
            reply.EngineID = report.EngineID;
            reply.EngineBoots = report.EngineBoots;
            reply.EngineTime = report.EngineTime;
        }
        return reply;
    }
    reply.Description = ReadAgentDescription(record, datagram);
    // The description is kept even when the datagram is not a usable response.
    if (record.PDUType != kGetResponsePdu || record.Version >= kSnmpVersion3) {
        return reply;
    }
    reply.Kind = TScanReply::TKind::Response;
    reply.Version = record.Version;
    reply.Community = record.Community();
    reply.RequestID = record.ID;
    reply.ErrorStatus = record.ErrorStatus;
    reply.ErrorIndex = record.ErrorIndex;
    reply.Oids = record.MIBOID;
    reply.Values = record.MIBValue;
    return reply;
}
