#pragma once

#include <string>
#include <vector>

#include "scan/probe.h"

// The objects that details ask for, in request order, with their JSON field names.
struct TDetailObject {
    const char* Oid;
    const char* Field;
};
inline constexpr char kSysObjectIdField[] = "sys_object_id";
inline constexpr TDetailObject kDetailObjects[] = {
    {"1.3.6.1.2.1.1.2.0", kSysObjectIdField}, {"1.3.6.1.2.1.1.3.0", "sys_up_time"},
    {"1.3.6.1.2.1.1.4.0", "sys_contact"},     {"1.3.6.1.2.1.1.5.0", "sys_name"},
    {"1.3.6.1.2.1.1.6.0", "sys_location"},
};
// Their identifiers, in that order.
std::vector<std::string> DetailOids();

// A GetRequest for some of the details of an agent that answered, in the community and version
// it answered. A version 1 agent that lacks one object answers noSuchName for the whole request:
// the others are asked again without it.
class TDetailsProbe : public TProbe {
  public:
    TDetailsProbe(const THostAddress& address, const std::string& community, std::int32_t version,
                  std::int32_t requestID, std::vector<std::string> oids);

    TPumpRequest Request() const override;
    std::string Describe() const override;
    bool Take(const TScanReply& reply, const THostAddress& from, TProbeContext& context) override;

  private:
    THostAddress FAddress;
    std::string FCommunity;
    std::int32_t FVersion;
    std::int32_t FRequestID;
    std::vector<std::string> FOids;
};
