/*
 * A probe that sends a GET for chosen details objects, each with an empty value, to one agent.
 * Every value answered is converted from its code page to UTF-8 and stored in the agent's record
 * under its field name. On noSuchName for one object, a new probe with a fresh request ID asks for
 * the others without it.
 */
#include "scan/details_probe.h"

#include "discovery/code_page.h"
#include "discovery/discovery_request.h"
#include "discovery/utf8.h"
#include "snmp/pdu_types.h"
#include "snmp/snmp_info.h"

namespace {

// A request names its objects with empty values.
constexpr std::int32_t kNullType = 0x05;

// The field name of a details object; null for any other.
const char* DetailField(const std::string& oid) {
    // This is a linear search by exact OID text. Take skips any reply OID that is not in
    // kDetailObjects.
    for (const TDetailObject& object : kDetailObjects) {
        if (oid == object.Oid) {
            return object.Field;
        }
    }
    return nullptr;
}

// noSuchObject, noSuchInstance and endOfMibView of version 2c.
bool IsException(std::int32_t typeCode) {
    // Version 2c marks a missing object in the value's type, from 0x80 to 0x82, rather than in the
    // error status, and such values are not stored.
    return typeCode >= 0x80 && typeCode <= 0x82;
}

}  // namespace

std::vector<std::string> DetailOids() {
    std::vector<std::string> oids;
    for (const TDetailObject& object : kDetailObjects) {
        oids.emplace_back(object.Oid);
    }
    return oids;
}

TDetailsProbe::TDetailsProbe(const THostAddress& address, const std::string& community,
                             std::int32_t version, std::int32_t requestID,
                             std::vector<std::string> oids)
    : FAddress(address),
      FCommunity(community),
      FVersion(version),
      FRequestID(requestID),
      FOids(std::move(oids)) {}

TPumpRequest TDetailsProbe::Request() const {
    TMySNMPInfo record(FCommunity, kAgentPort);
    record.Version = FVersion;
    record.PDUType = kGetRequestPdu;
    record.ID = FRequestID;
    for (const std::string& oid : FOids) {
        record.MIBAdd(oid, "", kNullType);
    }
    return {FAddress, TDelivery::Unicast, 0, record.EncodeBuf(),
            RequestKey(FRequestID, FVersion, FCommunity)};
}

std::string TDetailsProbe::Describe() const {
    return "details v" + VersionName(FVersion) + " " + FCommunity;
}

bool TDetailsProbe::Take(const TScanReply& reply, const THostAddress& from,
                         TProbeContext& context) {
    // ErrorIndex counts from 1: with OIDs A, B and C and an index of 2, B is dropped and A and C
    // are asked again. An index out of range, a negative one included after the cast, falls to the
    // generic error case.
    const std::size_t failed = static_cast<std::size_t>(reply.ErrorIndex);
    if (reply.ErrorStatus == kNoSuchName && failed >= 1 && failed <= FOids.size()) {
        std::vector<std::string> rest = FOids;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(failed - 1));
        // When the one object asked has failed, there is nothing left to ask again.
        if (!rest.empty()) {
            context.Ask(std::make_unique<TDetailsProbe>(from, FCommunity, FVersion,
                                                        context.NewRequestId(), std::move(rest)));
        }
        return true;
    }
    if (reply.ErrorStatus != 0) {
        return true;
    }
    TAgentRecord& record = context.Agent(from);
    // OIDs and values are paired by position, stopping at the shorter of the two lists.
    for (std::size_t i = 0; i < reply.Oids.size() && i < reply.Values.size(); ++i) {
        const char* field = DetailField(reply.Oids[i]);
        if (field != nullptr && !IsException(reply.Values[i].TypeCode)) {
            record.Details[field] = Utf16ToUtf8(CodePageToText(reply.Values[i].Text));
        }
    }
    return true;
}
