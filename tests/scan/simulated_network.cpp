#include "tests/scan/simulated_network.h"

#include "discovery/discovery_request.h"
#include "snmp/ip_address.h"
#include "snmp/pdu_types.h"
#include "snmp/snmp_info.h"

namespace {

constexpr std::uint32_t kHostPart = 0xFF;

bool IsBroadcast(std::uint32_t address) {
    return address == kLimitedBroadcast || (address & kHostPart) == kHostPart;
}

}  // namespace

std::string SysDescrAnswer(const std::string& community, std::int32_t version,
                           std::int32_t requestID, const std::string& description) {
    TMySNMPInfo record(community, kAgentPort);
    record.Version = version;
    record.PDUType = kGetResponsePdu;
    record.ID = requestID;
    record.MIBAdd(kSysDescrOid, description, kOctetString);
    return record.EncodeBuf();
}

void TSimulatedNetwork::Inject(std::uint32_t from, std::string octets,
                               std::chrono::milliseconds after) {
    FInFlight.emplace(FNow + after, TDatagram{from, std::move(octets)});
}

void TSimulatedNetwork::Send(std::size_t, std::uint32_t address, const std::string& octets) {
    FSent.push_back({Elapsed(), address});
    if (IsBroadcast(address)) {
        for (const auto& [agentAddress, agent] : FAgents) {
            Answer(agentAddress, agent, octets);
        }
    } else if (const auto agent = FAgents.find(address); agent != FAgents.end()) {
        Answer(address, agent->second, octets);
    }
}

void TSimulatedNetwork::Answer(std::uint32_t address, const TAgent& agent,
                               const std::string& request) {
    TMySNMPInfo asked(agent.Community, kAgentPort);
    asked.DecodeBuf(request);
    if (asked.Community() != agent.Community || asked.MIBOID.empty()) {
        return;
    }
    if (asked.PDUType == kGetRequestPdu && asked.MIBOID.front() == kSysDescrOid) {
        Inject(address, SysDescrAnswer(agent.Community, asked.Version, asked.ID, agent.Description),
               agent.Delay);
        return;
    }
    TMySNMPInfo answer(agent.Community, kAgentPort);
    answer.Version = asked.Version;
    answer.PDUType = kGetResponsePdu;
    answer.ID = asked.ID;
    if (asked.PDUType == kGetRequestPdu) {
        AddObjects(agent, asked, answer);
    } else if (asked.PDUType == kGetNextRequestPdu || asked.PDUType == kGetBulkRequestPdu) {
        AddNext(agent, asked, asked.MIBOID.front(), answer);
    } else {
        return;
    }
    Inject(address, answer.EncodeBuf(), agent.Delay);
}

// The objects asked, as the agent holds them; one it lacks is noSuchName for the whole request
// in version 1, noSuchObject in its binding in 2c.
void TSimulatedNetwork::AddObjects(const TAgent& agent, const TMySNMPInfo& asked,
                                   TMySNMPInfo& answer) {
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
void TSimulatedNetwork::AddNext(const TAgent& agent, TMySNMPInfo& asked, const std::string& after,
                                TMySNMPInfo& answer) {
    constexpr std::int32_t kEndOfMibView = 0x82;
    const int count = asked.PDUType == kGetBulkRequestPdu ? asked.ErrorIndex : 1;
    std::string last = after;
    for (int i = 0; i < count; ++i) {
        if (agent.Loops) {
            answer.MIBAdd(last, "loop", kOctetString);
            continue;
        }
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

std::vector<TDatagramPort::TDatagram> TSimulatedNetwork::Receive(std::chrono::milliseconds wait) {
    if (FInFlight.empty() || FInFlight.begin()->first > FNow + wait) {
        FNow += wait;
        return {};
    }
    FNow = std::max(FNow, FInFlight.begin()->first);
    std::vector<TDatagram> arrived;
    while (!FInFlight.empty() && FInFlight.begin()->first <= FNow) {
        arrived.push_back(std::move(FInFlight.begin()->second));
        FInFlight.erase(FInFlight.begin());
    }
    return arrived;
}

std::chrono::milliseconds TSimulatedNetwork::Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(FNow - kStart);
}
