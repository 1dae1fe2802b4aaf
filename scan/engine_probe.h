#pragma once

#include "scan/probe.h"

// The SNMPv3 engine-discovery probe to an address or a broadcast: its Report gives the agent's
// engine ID, boots and time, whatever communities and users it knows.
class TEngineProbe : public TProbe {
  public:
    TEngineProbe(const TProbeTarget& target, std::int32_t msgID);

    TPumpRequest Request() const override;
    std::string Describe() const override;
    bool Take(const TScanReply& reply, const THostAddress& from, TProbeContext& context) override;

  private:
    TProbeTarget FTarget;
    std::int32_t FMsgID;
};
