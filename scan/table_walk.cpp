#include "scan/table_walk.h"

#include "discovery/discovery_request.h"
#include "scan/agent_record.h"
#include "snmp/oid_order.h"
#include "snmp/pdu_types.h"

namespace {

// A request names its objects with empty values.
constexpr std::int32_t kNullType = 0x05;
// noSuchObject, noSuchInstance and endOfMibView of version 2c.
constexpr std::int32_t kFirstException = 0x80;
constexpr std::int32_t kLastException = 0x82;

struct TWalk {
    THostAddress Address;
    std::string Community;
    std::int32_t Version;
    std::string Root;
    TWalkRows& Rows;
    TWalkLimits Limits;
    TScanClock::TTime Deadline;
    std::string Last;  // the last identifier received; the root before the first
    std::size_t Count = 0;
};

// One request of a walk: the bindings after the last identifier received.
class TWalkStep : public TProbe {
  public:
    TWalkStep(std::shared_ptr<TWalk> walk, std::int32_t requestID)
        : FWalk(std::move(walk)), FRequestID(requestID) {}

    TPumpRequest Request() const override {
        TMySNMPInfo record(FWalk->Community, kAgentPort);
        record.Version = FWalk->Version;
        record.ID = FRequestID;
        if (FWalk->Version == kSnmpVersion1) {
            record.PDUType = kGetNextRequestPdu;
        } else {
            record.PDUType = kGetBulkRequestPdu;
            record.ErrorStatus = 0;  // non-repeaters
            record.ErrorIndex = FWalk->Limits.Repetitions;
        }
        record.MIBAdd(FWalk->Last, "", kNullType);
        return {FWalk->Address, TDelivery::Unicast, 0, record.EncodeBuf(),
                RequestKey(FRequestID, FWalk->Version, FWalk->Community)};
    }

    std::string Describe() const override {
        return "walk v" + VersionName(FWalk->Version) + " " + FWalk->Community + " " + FWalk->Root;
    }

    bool Take(const TScanReply& reply, const THostAddress&, TProbeContext& context) override {
        if (Follow(reply) && context.Now() < FWalk->Deadline) {
            context.Ask(std::make_unique<TWalkStep>(FWalk, context.NewRequestId()));
        } else {
            FWalk->Rows.Ended();
        }
        return true;
    }

    void GivenUp(TProbeContext&) override { FWalk->Rows.Ended(); }

  private:
    // Gives the reply's rows; whether the walk goes on.
    bool Follow(const TScanReply& reply) const {
        TWalk& walk = *FWalk;
        if (reply.ErrorStatus != 0 || reply.Oids.empty()) {
            return false;
        }
        for (std::size_t i = 0; i < reply.Oids.size() && i < reply.Values.size(); ++i) {
            const std::string& oid = reply.Oids[i];
            const std::int32_t type = reply.Values[i].TypeCode;
            if ((type >= kFirstException && type <= kLastException) ||
                !OidIndexUnder(oid, walk.Root) || CompareOids(oid, walk.Last) <= 0) {
                return false;
            }
            walk.Last = oid;
            walk.Rows.Row(oid, reply.Values[i]);
            if (++walk.Count >= walk.Limits.Rows) {
                return false;
            }
        }
        return true;
    }

    std::shared_ptr<TWalk> FWalk;
    std::int32_t FRequestID;
};

}  // namespace

void StartWalk(TProbeContext& context, const THostAddress& address, const std::string& community,
               std::int32_t version, const std::string& root, TWalkRows& rows,
               const TWalkLimits& limits) {
    auto walk = std::make_shared<TWalk>(
        TWalk{address, community, version, root, rows, limits, context.Now() + limits.Time, root});
    context.Ask(std::make_unique<TWalkStep>(std::move(walk), context.NewRequestId()));
}
