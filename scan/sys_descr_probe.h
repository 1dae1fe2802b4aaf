#pragma once

#include "scan/probe.h"

// The window's question, GetRequest sysDescr with request-id 0, in a community and a version, to
// an address or a broadcast. Its first answer from an agent gives the agent's description and
// community, and asks for its details when the scan wants them; every answer adds its version.
class TSysDescrProbe : public TProbe {
  public:
    TSysDescrProbe(const TProbeTarget& target, const std::string& community, std::int32_t version,
                   bool askDetails);

    TPumpRequest Request() const override;
    std::string Describe() const override;
    bool Take(const TScanReply& reply, const THostAddress& from, TProbeContext& context) override;

  private:
    TProbeTarget FTarget;
    std::string FCommunity;
    std::int32_t FVersion;
    bool FAskDetails;
};
