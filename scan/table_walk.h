#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "scan/probe.h"
#include "snmp/snmp_info.h"

// What a walk gives its owner.
class TWalkRows {
  public:
    virtual ~TWalkRows() = default;
    // One binding of the subtree, in the agent's order.
    virtual void Row(const std::string& oid, const TMIBValue& value) = 0;
    // The walk is over: the subtree's end, an error, a loop, its row or time limit, or no answer.
    // Nothing comes after.
    virtual void Ended() = 0;
};

struct TWalkLimits {
    std::size_t Rows = 10000;
    std::chrono::milliseconds Time{10000};
    // Bindings asked per GetBulk: what well-kept managers ask; an agent may give fewer.
    std::int32_t Repetitions = 50;
};

// Walks the subtree under `root` of the agent at `address`: GetNext from the last identifier
// received in version 1, GetBulk in version 2c, one request at a time. It ends at the first
// identifier outside the subtree, at the first that does not come after the one before (an agent
// that loops), at an error (noSuchName in version 1; endOfMibView, noSuchObject or noSuchInstance
// in 2c), after `limits.Rows` bindings, once `limits.Time` is over, or when a request gets no
// answer. `rows` must outlive the walk.
void StartWalk(TProbeContext& context, const THostAddress& address, const std::string& community,
               std::int32_t version, const std::string& root, TWalkRows& rows,
               const TWalkLimits& limits = {});
