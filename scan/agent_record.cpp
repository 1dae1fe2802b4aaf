/*
 * Names wire versions and finds the enterprise number of an agent, trying its sysObjectID detail
 * before its engine ID.
 */
#include "scan/agent_record.h"

#include "discovery/engine_id.h"
#include "discovery/enterprise_registry.h"
#include "scan/details_probe.h"

std::string VersionName(std::int32_t wireVersion) {
    return wireVersion == 0 ? "1" : "2c";
}

std::optional<std::uint32_t> EnterpriseNumber(const TAgentRecord& agent) {
    if (const auto objectId = agent.Details.find(kSysObjectIdField);
        objectId != agent.Details.end()) {
        // A sysObjectID that yields no enterprise falls through to the engine ID.
        if (const auto number = EnterpriseOfObjectId(objectId->second)) {
            return number;
        }
    }
    if (agent.EngineID) {
        const TEngineID engine = DecodeEngineID(*agent.EngineID);
        // An empty FormatName is taken as an engine ID that names no enterprise.
        if (!engine.FormatName.empty()) {
            return engine.Enterprise;
        }
    }
    return std::nullopt;
}
