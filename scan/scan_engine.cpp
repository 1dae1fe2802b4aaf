#include "scan/scan_engine.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "discovery/discovery_request.h"
#include "discovery/neighbour_table.h"
#include "scan/address_text.h"
#include "scan/device_merge.h"
#include "scan/engine_probe.h"
#include "scan/interface_zone.h"
#include "scan/probe.h"
#include "scan/request_pump.h"
#include "scan/scan_reply.h"
#include "scan/socket_error_text.h"
#include "scan/sys_descr_probe.h"
#include "scan/udp_port.h"
#include "snmp/ip_address.h"
#include "transport/platform_socket.h"

namespace {

using TTime = TScanClock::TTime;
using std::chrono::milliseconds;

constexpr milliseconds kProgressInterval{200};
// The longest wait for datagrams while MAC lookups run: how late a finished lookup is reported.
constexpr milliseconds kLookupResultWait{10};
// Request-ids of details and msgIDs of engine probes; sysDescr requests keep the window's 0.
constexpr std::int32_t kFirstRequestID = 1;
// The shortest wait of a unicast request, however fast the other agents answer: the least
// retransmission timeout of Linux's TCP. With the doubling at each resend, an agent that takes
// 0.6 s is still heard with one retry.
constexpr milliseconds kShortestUnicastWait{200};

const char kBroadcastFound[] = "broadcast";
const char kMulticastFound[] = "multicast";
const char kSweepFound[] = "sweep";
const char kTargetFound[] = "target";

// Per community one sysDescr request to `target`, then the engine probe. `nextID` moves past the
// msgIDs they take.
void AddProbes(const TScanPlan& plan, const TProbeTarget& target, std::int32_t& nextID,
               std::vector<std::unique_ptr<TProbe>>& probes) {
    for (const std::string& community : plan.Communities) {
        probes.push_back(
            std::make_unique<TSysDescrProbe>(target, community, plan.SnmpVersion, plan.Details));
    }
    if (plan.V3) {
        probes.push_back(std::make_unique<TEngineProbe>(target, nextID++));
    }
}

// What an agent that answers `target` was found by.
const char* FoundBy(const TScanPlan::TTargetAddress& target) {
    switch (target.Delivery) {
        case TDelivery::Broadcast:
            return kBroadcastFound;
        case TDelivery::Multicast:
            return kMulticastFound;
        case TDelivery::Unicast:
            break;
    }
    return target.Block ? kSweepFound : kTargetFound;
}

// Every probe the plan starts with, target by target.
std::vector<std::unique_ptr<TProbe>> FirstProbes(const TScanPlan& plan, std::int32_t& nextID) {
    std::vector<std::unique_ptr<TProbe>> probes;
    for (const TScanPlan::TTargetAddress& target : plan.Targets) {
        AddProbes(plan, {target.Address, target.Delivery, target.Binding, FoundBy(target)}, nextID,
                  probes);
    }
    return probes;
}

// Whether one device may answer the plan in both families, and be one record of both.
bool AsksBothFamilies(const TScanPlan& plan) {
    const auto ofFamily = [&plan](bool ipv4) {
        return std::any_of(plan.Targets.begin(), plan.Targets.end(),
                           [ipv4](const auto& target) { return target.Address.IsIpv4() == ipv4; });
    };
    return ofFamily(true) && ofFamily(false);
}

class TScanner : private TPumpEvents, private TProbeContext {
  public:
    TScanner(const TScanPlan& plan, TScanEvents& events, const TScanClock& clock,
             TDatagramPort& port, TNeighbourLookups::TResolve resolve, TScanListings& listings)
        : FPlan(plan),
          FEvents(events),
          FClock(clock),
          FPort(port),
          FPump({plan.Rate, plan.Retries, milliseconds(plan.WaitMs), kShortestUnicastWait}, clock,
                port, *this),
          FLookups(std::move(resolve), listings),
          FListings(listings),
          FHoldRecords(plan.Crawl || AsksBothFamilies(plan)) {
        for (std::unique_ptr<TProbe>& probe : FirstProbes(plan, FNextID)) {
            Ask(std::move(probe));
        }
        if (plan.Crawl) {
            FCrawl.emplace(*plan.Crawl);
            for (const TScanPlan::TTargetAddress& target : plan.Targets) {
                FCrawl->Asked(target.Address);
            }
        }
        // Read before the first answer is waited for, so that no round trip counts its reading.
        if (plan.Details || plan.V3 || plan.Crawl) {
            FListings.LoadEnterprises();
        }
    }

    void Run() {
        FStart = FClock.Now();
        while (!FEvents.StopRequested()) {
            FPump.Turn();
            if (FPump.Idle() && !NextRound()) {
                break;
            }
            Listen();
            Report(FLookups.Take());
            ReportProgress();
        }
        const bool stopped = FEvents.StopRequested();
        for (auto& [address, agent] : FAgents) {
            Finish(agent);
        }
        Report(FLookups.TakeAll(stopped));
        for (const TAgentRecord& device : MergeDevices(FDevices)) {
            FEvents.AgentKnown(device);
        }
        FLastProgress = {};
        ReportProgress();
    }

  private:
    enum class TStage { Held, LookingUp, Reported };
    struct TAgentState {
        TAgentRecord Record;
        TStage Stage = TStage::Held;
    };

    // TProbeContext
    TAgentRecord& Agent(const THostAddress& address) override {
        auto [found, added] = FAgents.try_emplace(address);
        TAgentState& agent = found->second;
        if (added) {
            agent.Record.Address = address;
            agent.Record.Ip = ZonedText(address);
            agent.Record.RttMs = FAnswerRoundTripMs;
            FHeld.insert(address);
        }
        return agent.Record;
    }
    void CommunityAnswered(const THostAddress& address, const std::string& community,
                           std::int32_t version) override {
        if (FCrawl) {
            FCrawl->Explore(*this, address, community, version);
        }
    }
    void Ask(std::unique_ptr<TProbe> probe) override {
        const std::size_t id = FPump.Add(probe->Request());
        FProbes.resize(id + 1);
        FProbes[id] = std::move(probe);
    }
    std::int32_t NewRequestId() override { return FNextID++; }
    TTime Now() const override { return FClock.Now(); }

    // TPumpEvents: the request is given up; its cause is reported the first time only.
    void RequestFailed(std::size_t id, int code) override {
        if (FFailureCauses.insert(code).second) {
            FEvents.SendFailed({ZonedText(FPump.Request(id).Address), code,
                                code == 0 ? std::string() : SocketErrorSystemText(code)});
        }
        WaitOver(id);
    }
    // The agents that waited for it (all of them, for a broadcast) may be complete now.
    void WaitOver(std::size_t id) override {
        const TPumpRequest& request = FPump.Request(id);
        if (ToMany(request.Delivery)) {
            const std::vector<THostAddress> held(FHeld.begin(), FHeld.end());
            for (const THostAddress& address : held) {
                CheckComplete(address);
            }
        } else {
            FProbes[id]->GivenUp(*this);
            CheckComplete(request.Address);
        }
    }

    // Asks the crawl's next round, if any; whether there is one.
    bool NextRound() {
        if (!FCrawl) {
            return false;
        }
        const std::vector<TProbeTarget> targets = FCrawl->NextRound();
        std::vector<std::unique_ptr<TProbe>> probes;
        for (const TProbeTarget& target : targets) {
            AddProbes(FPlan, target, FNextID, probes);
        }
        for (std::unique_ptr<TProbe>& probe : probes) {
            Ask(std::move(probe));
        }
        return !probes.empty();
    }

    // Waits for datagrams until the next thing to do, and reads all that came. While lookups
    // run, the wait is short, so that their results are reported soon after they come.
    void Listen() {
        const milliseconds longest =
            FLookups.Outstanding() > 0 ? kLookupResultWait : kProgressInterval;
        const auto wait = std::chrono::ceil<milliseconds>(FPump.NextEvent() - FClock.Now());
        const std::vector<TDatagramPort::TDatagram> datagrams =
            FPort.Receive(std::clamp(wait, milliseconds::zero(), longest));
        const TTime arrival = FClock.Now();
        for (const TDatagramPort::TDatagram& datagram : datagrams) {
            Handle(datagram, arrival);
        }
    }

    void Handle(const TDatagramPort::TDatagram& datagram, TTime arrival) {
        const TScanReply reply = ReadScanReply(FRecord, datagram.Octets);
        if (reply.Kind == TScanReply::TKind::None) {
            return;
        }
        const std::optional<std::size_t> id = FPump.Find(datagram.From, AnswerKey(reply));
        if (!id) {
            return;  // not asked, or a duplicate
        }
        FAnswerRoundTripMs =
            std::chrono::duration<double, std::milli>(FPump.RoundTrip(*id, arrival)).count();
        if (FProbes[*id]->Take(reply, datagram.From, *this)) {
            FPump.Answered(*id, datagram.From, arrival);
            CheckComplete(datagram.From);
        }
    }

    void CheckComplete(const THostAddress& address) {
        const auto found = FAgents.find(address);
        if (found != FAgents.end() && found->second.Stage == TStage::Held &&
            !FPump.Pending(address)) {
            Finish(found->second);
        }
    }

    // No answer can change the record any more: its MAC is looked up beside the loop.
    void Finish(TAgentState& agent) {
        if (agent.Stage != TStage::Held) {
            return;
        }
        agent.Stage = TStage::LookingUp;
        FHeld.erase(agent.Record.Address);
        FLookups.Ask(agent.Record.Address);
    }

    void Report(const std::vector<TNeighbourLookups::TFound>& lookups) {
        for (const TNeighbourLookups::TFound& found : lookups) {
            TAgentState& agent = FAgents[found.Address];
            if (!found.Failure.empty() && !FMacLookupFailed) {
                FMacLookupFailed = true;
                FEvents.MacLookupFailed(found.Failure);
            }
            agent.Record.Mac = found.Mac;
            agent.Record.Vendor = found.Vendor;
            agent.Record.MacLink = found.Interface;
            if (const auto enterprise = EnterpriseNumber(agent.Record)) {
                agent.Record.Enterprise = FListings.Enterprise(*enterprise);
            }
            agent.Stage = TStage::Reported;
            // A crawl's records, and those of a scan that asks in both families, wait for its
            // end: a device may yet turn out to be one known.
            if (FHoldRecords) {
                FDevices.push_back(agent.Record);
            } else {
                FEvents.AgentKnown(agent.Record);
            }
        }
    }

    void ReportProgress() {
        const TTime now = FClock.Now();
        if (now - FLastProgress < kProgressInterval) {
            return;
        }
        FLastProgress = now;
        FEvents.Progress(
            {FPump.Sent(), FAgents.size(), std::chrono::duration_cast<milliseconds>(now - FStart)});
    }

    const TScanPlan& FPlan;
    TScanEvents& FEvents;
    const TScanClock& FClock;
    TDatagramPort& FPort;
    TRequestPump FPump;
    std::vector<std::unique_ptr<TProbe>> FProbes;  // by the pump's request id
    std::int32_t FNextID = kFirstRequestID;
    TMySNMPInfo FRecord{kReadCommunity, kAgentPort};
    std::map<THostAddress, TAgentState> FAgents;
    std::set<THostAddress> FHeld;  // agents that an answer still to come could change
    std::set<int> FFailureCauses;
    double FAnswerRoundTripMs = 0;  // of the answer being taken
    TTime FStart;
    TTime FLastProgress;
    TNeighbourLookups FLookups;
    TScanListings& FListings;
    bool FMacLookupFailed = false;  // reported once a scan
    std::optional<TCrawl> FCrawl;
    const bool FHoldRecords;
    std::vector<TAgentRecord> FDevices;  // held ones, in the order they were complete
};

}  // namespace

std::vector<TPlannedRequest> PlanRequests(const TScanPlan& plan) {
    std::vector<TPlannedRequest> planned;
    std::int32_t nextID = kFirstRequestID;
    for (const std::unique_ptr<TProbe>& probe : FirstProbes(plan, nextID)) {
        const TPumpRequest request = probe->Request();
        planned.push_back({ZonedText(request.Address),
                           request.Binding == 0
                               ? std::string()
                               : ZonedText(plan.Links[request.Binding - 1].Address),
                           probe->Describe(), request.Octets});
    }
    return planned;
}

TScanEngine::TScanEngine(const TScanClock& clock, TDatagramPort& port,
                         TNeighbourLookups::TResolve resolve, TScanListings& listings)
    : FClock(clock), FPort(port), FResolve(std::move(resolve)), FListings(listings) {}

void TScanEngine::Run(const TScanPlan& plan, TScanEvents& events) {
    TScanner(plan, events, FClock, FPort, FResolve, FListings).Run();
}

void RunScan(const TScanPlan& plan, TScanEvents& events, TScanListings& listings) {
    std::vector<THostAddress> links;
    for (const TScanPlan::TLocalLink& link : plan.Links) {
        links.push_back(link.Address);
    }
    const bool broadcast =
        std::any_of(plan.Targets.begin(), plan.Targets.end(),
                    [](const auto& target) { return target.Delivery == TDelivery::Broadcast; });
    const TSteadyClock clock;
    TUdpPort port(links, broadcast);
    TScanEngine(
        clock, port, [](const THostAddress& address) { return ResolveNeighbour(address); },
        listings)
        .Run(plan, events);
}
