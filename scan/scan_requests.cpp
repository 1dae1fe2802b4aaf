/*
 * Builds each kind of request a scan sends, with its encoded octets and the addressing a sender
 * needs, and renders requests and addresses as text.
 */
#include "scan/scan_requests.h"

#include "discovery/discovery_request.h"
#include "scan/agent_record.h"
#include "snmp/pdu_types.h"
#include "snmp/snmp_info.h"
#include "snmp/v3_discovery.h"

namespace {

// A request names its objects with empty values.
constexpr std::int32_t kNullType = 0x05;

// Sets only the fields that every kind shares; attempts, timing and answers start at their
// defaults.
TScanRequest Request(TProbeKind kind, std::uint32_t address, bool broadcast, std::size_t binding) {
    TScanRequest request;
    request.Kind = kind;
    request.Address = address;
    request.Broadcast = broadcast;
    request.Binding = binding;
    return request;
}

}  // namespace

const char* DetailField(const std::string& oid) {
    // A linear search of the five detail objects by exact OID text.
    for (const TDetailObject& object : kDetailObjects) {
        if (oid == object.Oid) {
            return object.Field;
        }
    }
    return nullptr;
}

TScanRequest SysDescrRequest(std::uint32_t address, bool broadcast, std::size_t binding,
                             const std::string& community, std::int32_t version) {
    TScanRequest request = Request(TProbeKind::SysDescr, address, broadcast, binding);
    request.Community = community;
    request.Version = version;
    TMySNMPInfo record(community, kAgentPort);
    request.Octets = EncodeDiscoveryRequest(record, AddressText(address), community, version);
    return request;
}

TScanRequest EngineRequest(std::uint32_t address, bool broadcast, std::size_t binding,
                           std::int32_t msgID) {
    TScanRequest request = Request(TProbeKind::Engine, address, broadcast, binding);
    request.Id = msgID;
    request.Octets = EncodeV3DiscoveryProbe(msgID, msgID);
    return request;
}

TScanRequest DetailsRequest(std::uint32_t address, const std::string& community,
                            std::int32_t version, std::int32_t requestID,
                            std::vector<std::string> oids) {
    // Details are always unicast and always leave by binding 0.
    TScanRequest request = Request(TProbeKind::Details, address, false, 0);
    request.Community = community;
    request.Version = version;
    request.Id = requestID;
    TMySNMPInfo record(community, kAgentPort);
    record.Version = version;
    record.PDUType = kGetRequestPdu;
    record.ID = requestID;
    for (const std::string& oid : oids) {
        // Each object is named with an empty NULL value, as a GetRequest asks.
        record.MIBAdd(oid, "", kNullType);
    }
    // The OIDs are moved only after the loop has read them.
    request.Oids = std::move(oids);
    request.Octets = record.EncodeBuf();
    return request;
}

std::string DescribeRequest(const TScanRequest& request) {
    switch (request.Kind) {
        case TProbeKind::Engine:
            return "engine discovery v3";
        case TProbeKind::Details:
            return "details v" + VersionName(request.Version) + " " + request.Community;
        case TProbeKind::SysDescr:
            // SysDescr falls through to the return after the switch, which also makes any other
            // value of Kind read as sysDescr.
            break;
    }
    return "sysDescr v" + VersionName(request.Version) + " " + request.Community;
}

std::string AddressText(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}
