#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "discovery/host_address.h"
#include "scan/agent_record.h"
#include "scan/request_pump.h"
#include "scan/scan_reply.h"

class TProbe;

// Where a first request goes: an address or a broadcast, from a binding (TDatagramPort::Send).
struct TProbeTarget {
    THostAddress Address;
    TDelivery Delivery = TDelivery::Unicast;
    std::size_t Binding = 0;
    std::string FoundBy;  // what an agent that answers it was found by (TAgentRecord::FoundBy)
};

// What a probe may do with an answer.
class TProbeContext {
  public:
    virtual ~TProbeContext() = default;
    // The record of the agent at `address`, made by its first answer.
    virtual TAgentRecord& Agent(const THostAddress& address) = 0;
    // The agent at `address` answered `community` in `version` for the first time.
    virtual void CommunityAnswered(const THostAddress& address, const std::string& community,
                                   std::int32_t version) = 0;
    // Asks what `probe` asks, after the requests already queued.
    virtual void Ask(std::unique_ptr<TProbe> probe) = 0;
    // A request-id (or msgID) that no other request of the scan has.
    virtual std::int32_t NewRequestId() = 0;
    // The scan's time.
    virtual TScanClock::TTime Now() const = 0;
};

// One request of a scan and what its answers mean: a sysDescr request, an engine probe, a
// request for details... A new kind of question is a new probe, not a new branch in the loop.
class TProbe {
  public:
    virtual ~TProbe() = default;
    virtual TPumpRequest Request() const = 0;
    // "sysDescr v1 merlak", "engine discovery v3", "details v2c public".
    virtual std::string Describe() const = 0;
    // Takes an answer to its request from `from`; false when it is no answer after all (a
    // response without a description to a sysDescr request), and the request is still waited for.
    virtual bool Take(const TScanReply& reply, const THostAddress& from,
                      TProbeContext& context) = 0;
    // Its unicast request got no answer, or the system refused it: it will get none.
    virtual void GivenUp(TProbeContext& /*context*/) {}
};

// The record of the agent at `from` that answered a request to `target`.
TAgentRecord& AnsweringAgent(TProbeContext& context, const THostAddress& from,
                             const TProbeTarget& target);

// The key of a version 1 or 2c request that its answers carry (see TPumpRequest::Key): its
// request-id, version and community. The window's request-id is 0 for every request, so that
// there the address tells requests apart.
std::string RequestKey(std::int32_t requestId, std::int32_t version, const std::string& community);
// The key of an SNMPv3 engine probe: its msgID.
std::string MessageKey(std::int32_t msgID);
// The key that `reply` carries; empty for no reply.
std::string AnswerKey(const TScanReply& reply);
