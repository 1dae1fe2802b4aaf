/*
 * Links each answer back to its request and its agent. AnsweringAgent gets or makes the record of
 * the answering address and tags it with the target it was found by. The key functions build the
 * strings that a request and its answers share: request-id, version and community for v1 and v2c,
 * and the msgID for v3 engine probes.
 */
#include "scan/probe.h"

TAgentRecord& AnsweringAgent(TProbeContext& context, const THostAddress& from,
                             const TProbeTarget& target) {
    TAgentRecord& record = context.Agent(from);
    // Only the first answer sets FoundBy. If an agent answers a broadcast and then a unicast
    // request, it keeps the first target's tag.
    if (record.FoundBy.empty()) {
        record.FoundBy = target.FoundBy;
    }
    return record;
}

// Appended piece by piece: GCC 12 warns falsely of overlapping copies in a chain of string sums.
std::string RequestKey(std::int32_t requestId, std::int32_t version, const std::string& community) {
    std::string key = "#";
    // For example, requestId 7, version 1 and community "public" give "#7 v1 public".
    key.append(std::to_string(requestId)).append(" v").append(std::to_string(version));
    return key.append(" ").append(community);
}

std::string MessageKey(std::int32_t msgID) {
    return std::string("msg ").append(std::to_string(msgID));
}

std::string AnswerKey(const TScanReply& reply) {
    switch (reply.Kind) {
        case TScanReply::TKind::Report:
            return MessageKey(reply.MsgID);
        case TScanReply::TKind::Response:
            return RequestKey(reply.RequestID, reply.Version, reply.Community);
        case TScanReply::TKind::None:
            break;
    }
    return {};
}
