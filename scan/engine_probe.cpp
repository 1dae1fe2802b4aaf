/*
 * Builds one target's SNMPv3 engine-discovery request and, from a Report, records the answering
 * agent as a version 3 agent with its engine ID, boots and time.
 */
#include "scan/engine_probe.h"

#include "snmp/v3_discovery.h"

TEngineProbe::TEngineProbe(const TProbeTarget& target, std::int32_t msgID)
    : FTarget(target), FMsgID(msgID) {}

TPumpRequest TEngineProbe::Request() const {
    // FMsgID fills both numeric arguments of the encoder and also gives the key a reply is matched
    // by.
    return {FTarget.Address, FTarget.Delivery, FTarget.Binding,
            EncodeV3DiscoveryProbe(FMsgID, FMsgID), MessageKey(FMsgID)};
}

std::string TEngineProbe::Describe() const {
    return "engine discovery v3";
}

bool TEngineProbe::Take(const TScanReply& reply, const THostAddress& from, TProbeContext& context) {
    // Any reply other than a Report carrying an engine ID is refused and changes no record.
    if (reply.Kind != TScanReply::TKind::Report || reply.EngineID.empty()) {
        return false;
    }
    TAgentRecord& record = AnsweringAgent(context, from, FTarget);
    record.Versions.insert("3");
    record.EngineID = reply.EngineID;
    record.EngineBoots = reply.EngineBoots;
    record.EngineTime = reply.EngineTime;
    return true;
}
