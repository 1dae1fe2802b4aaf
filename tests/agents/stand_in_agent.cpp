/*
 * Builds the answers of a fake SNMP agent from a map of objects kept in OID order, and fills that
 * map with rows of the tables a crawl reads. StandInAnswer decodes a request, checks its
 * community, then takes a Get path through AddObjects or a walk path through AddNext, reusing the
 * request's version and ID. The row helpers build each key as a column OID followed by the table's
 * index, often through TypedIndex, so walks follow the numeric order that TOidOrder defines.
 */
#include "tests/agents/stand_in_agent.h"

#include "discovery/discovery_request.h"
#include "scan/address_text.h"
#include "scan/table_rows.h"
#include "snmp/pdu_types.h"

namespace {

constexpr std::int32_t kInteger = 0x02;
constexpr std::int32_t kOctets = 0x04;
constexpr std::int32_t kObjectIdentifier = 0x06;
constexpr std::int32_t kIpAddress = 0x40;

// The objects asked, as the agent holds them; one it lacks is noSuchName for the whole request
// in version 1, noSuchObject in its binding in 2c.
void AddObjects(const TStandInAgent& agent, const TMySNMPInfo& asked, TMySNMPInfo& answer) {
    // Version 1 stops at the first missing object with error-index counting from 1, so a miss on
    // the third binding gives 3; bindings added before it stay in the answer.
    constexpr std::int32_t kNoSuchObject = 0x80;
    for (std::size_t i = 0; i < asked.MIBOID.size(); ++i) {
        const auto found = agent.Objects.find(asked.MIBOID[i]);
        if (found != agent.Objects.end()) {
            answer.MIBAdd(found->first, found->second.Text, found->second.TypeCode);
        } else if (asked.Version == kSnmpVersion1) {
            answer.ErrorStatus = 2;  // noSuchName
            answer.ErrorIndex = static_cast<std::int32_t>(i + 1);
            return;
        } else {
            answer.MIBAdd(asked.MIBOID[i], "", kNoSuchObject);
        }
    }
}

// The bindings after `after`: one for GetNext, max-repetitions for GetBulk; past the last object,
// noSuchName in version 1 and endOfMibView in 2c.
void AddNext(const TStandInAgent& agent, const TMySNMPInfo& asked, const std::string& after,
             TMySNMPInfo& answer) {
    constexpr std::int32_t kEndOfMibView = 0x82;
    // A GetBulk carries max-repetitions where other PDUs carry error-index, so ErrorIndex is read
    // as the repetition count; non-repeaters play no part.
    const int count = asked.PDUType == kGetBulkRequestPdu ? asked.ErrorIndex : 1;
    std::string last = after;
    for (int i = 0; i < count; ++i) {
        // With Loops set, every repetition echoes the asked identifier, so a walker never gets
        // past it.
        if (agent.Loops) {
            answer.MIBAdd(last, "loop", kOctetString);
            continue;
        }
        // upper_bound gives the first object strictly after `last`, so an asked OID that exists is
        // itself skipped.
        const auto next = agent.Objects.upper_bound(last);
        if (next == agent.Objects.end()) {
            if (asked.Version == kSnmpVersion1) {
                answer.ErrorStatus = 2;  // noSuchName
                answer.ErrorIndex = 1;
            } else {
                answer.MIBAdd(last, "", kEndOfMibView);
            }
            return;
        }
        answer.MIBAdd(next->first, next->second.Text, next->second.TypeCode);
        last = next->first;
    }
}

// An address as a table's index writes it: type, length and octets.
std::string TypedIndex(const THostAddress& address) {
    std::string index = address.IsIpv4() ? "1.4" : "2.16";
    for (std::size_t i = 0; i < address.OctetCount(); ++i) {
        index += "." + std::to_string(address.Octets()[i]);
    }
    return index;
}

}  // namespace

void AddObjectIdRow(TStandInObjects& objects, const std::string& objectId) {
    objects["1.3.6.1.2.1.1.2.0"] = {objectId, kObjectIdentifier, {}};
}

void AddArpRow(TStandInObjects& objects, const THostAddress& neighbour) {
    objects[std::string(kIpNetToPhysicalPhysAddress) + ".2." + TypedIndex(neighbour)] = {
        "\x02\x00\x00\x00\x00\x01", kOctets, {}};
}

void AddOwnAddressRow(TStandInObjects& objects, std::uint32_t address) {
    objects[std::string(kIpAdEntAddr) + "." + AddressText(address)] = {
        AddressText(address), kIpAddress, {}};
}

void AddRouteRow(TStandInObjects& objects, const THostAddress& destination, int prefix,
                 const THostAddress& nextHop) {
    const bool connected = nextHop.Ipv6Octets() == THostAddress::TOctets{};  // 0.0.0.0 or ::
    // The index is destination, prefix length, then .2.0.0 for a two-arc policy of 0.0, then the
    // next hop; the value 3 marks a connected route and 4 one through a gateway.
    objects[std::string(kInetCidrRouteType) + "." + TypedIndex(destination) + "." +
            std::to_string(prefix) + ".2.0.0." + TypedIndex(nextHop)] = {
        connected ? "3" : "4", kInteger, {}};
}

void AddIpRouteRows(TStandInObjects& objects, std::uint32_t destination, int prefix,
                    std::uint32_t nextHop) {
    const auto column = [&](int number) {
        return std::string(kIpRouteEntry) + "." + std::to_string(number) + "." +
               AddressText(destination);
    };
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    objects[column(7)] = {AddressText(nextHop), kIpAddress, {}};
    objects[column(8)] = {nextHop == 0 ? "3" : "4", kInteger, {}};
    objects[column(11)] = {AddressText(mask), kIpAddress, {}};
}

void AddLldpRows(TStandInObjects& objects, std::uint32_t port, const THostAddress& address,
                 const std::string& name) {
    // Both rows share this key of time mark 0, the port and remote index 1, so the address and the
    // name belong to the same neighbour.
    const std::string key = "0." + std::to_string(port) + ".1";
    objects[std::string(kLldpRemManAddrIfSubtype) + "." + key + "." + TypedIndex(address)] = {
        "2", kInteger, {}};
    objects[std::string(kLldpRemSysName) + "." + key] = {name, kOctets, {}};
}

std::string SysDescrAnswer(const std::string& community, std::int32_t version,
                           std::int32_t requestID, const std::string& description) {
    TMySNMPInfo record(community, kAgentPort);
    record.Version = version;
    record.PDUType = kGetResponsePdu;
    record.ID = requestID;
    record.MIBAdd(kSysDescrOid, description, kOctetString);
    return record.EncodeBuf();
}

std::optional<std::string> StandInAnswer(const TStandInAgent& agent, const std::string& request) {
    TMySNMPInfo asked(agent.Community, kAgentPort);
    asked.DecodeBuf(request);
    // Nothing is sent back for another community or for a request with no bindings.
    if (asked.Community() != agent.Community || asked.MIBOID.empty()) {
        return std::nullopt;
    }
    // sysDescr is answered from Description before the object map is consulted, and only when it
    // is the first binding.
    if (asked.PDUType == kGetRequestPdu && asked.MIBOID.front() == kSysDescrOid) {
        return SysDescrAnswer(agent.Community, asked.Version, asked.ID, agent.Description);
    }
    TMySNMPInfo answer(agent.Community, kAgentPort);
    answer.Version = asked.Version;
    answer.PDUType = kGetResponsePdu;
    answer.ID = asked.ID;
    if (asked.PDUType == kGetRequestPdu) {
        AddObjects(agent, asked, answer);
    } else if (asked.PDUType == kGetNextRequestPdu || asked.PDUType == kGetBulkRequestPdu) {
        // Only the first binding is walked; any further ones are ignored.
        AddNext(agent, asked, asked.MIBOID.front(), answer);
    } else {
        return std::nullopt;
    }
    return answer.EncodeBuf();
}
