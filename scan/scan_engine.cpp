#include "scan/scan_engine.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "discovery/code_page.h"
#include "discovery/discovery_request.h"
#include "discovery/utf8.h"
#include "scan/neighbour_lookups.h"
#include "scan/request_book.h"
#include "scan/scan_reply.h"
#include "scan/scan_requests.h"
#include "scan/socket_error_text.h"
#include "snmp/ip_address.h"
#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/id_stack_usage.h"
#include "transport/platform_socket.h"
#include "transport/socket_error.h"
#include "transport/socket_handle.h"
#include "transport/socket_list.h"

namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Room for any UDP datagram over IPv4.
constexpr std::size_t kDatagramRoom = 65536;
// What the system holds for us while we are busy: a whole swarm's answers to one broadcast.
constexpr int kReceiveBufferOctets = 4 * 1024 * 1024;
// Requests waiting for the kernel to resolve their neighbour count against the send buffer; a
// sweep of a large on-link block keeps thousands waiting, and a full buffer blocks the loop.
constexpr int kSendBufferOctets = 4 * 1024 * 1024;
constexpr milliseconds kProgressInterval{200};
// The longest wait for datagrams while MAC lookups run: how late a finished lookup is reported.
constexpr milliseconds kLookupResultWait{10};
// Request-ids of details and msgIDs of engine probes; sysDescr requests keep the window's 0.
constexpr std::int32_t kFirstRequestID = 1;
// A send the system refused for lack of room (its neighbour table or buffers full): tried again
// after this pause rather than reported.
constexpr milliseconds kFullSystemPause{50};
// The longest run of late sends made at once.
constexpr milliseconds kLongestCatchUp{10};

bool SystemFull(const EIdSocketError& e) {
    return e.LastError() == Id_WSAENOBUFS || e.LastError() == Id_WSAEWOULDBLOCK;
}

// Every request the plan starts with: per target, one sysDescr request per community, then the
// engine probe; then, per local link, the same to the limited broadcast.
std::vector<TScanRequest> FirstRequests(const TScanPlan& plan) {
    std::vector<TScanRequest> requests;
    std::int32_t nextID = kFirstRequestID;
    const auto ask = [&](std::uint32_t address, bool broadcast, std::size_t binding) {
        for (const std::string& community : plan.Communities) {
            requests.push_back(
                SysDescrRequest(address, broadcast, binding, community, plan.SnmpVersion));
        }
        if (plan.V3) {
            requests.push_back(EngineRequest(address, broadcast, binding, nextID++));
        }
    };
    for (const TScanPlan::TTargetAddress& target : plan.Targets) {
        ask(target.Address, target.Broadcast, 0);
    }
    for (std::size_t link = 0; link < plan.Links.size(); ++link) {
        ask(kLimitedBroadcast, true, link + 1);
    }
    return requests;
}

class TScanner {
  public:
    TScanner(const TScanPlan& plan, TScanEvents& events)
        : FPlan(plan), FEvents(events), FRequests(plan.Retries, milliseconds(plan.WaitMs)) {
        for (TScanRequest& request : FirstRequests(plan)) {
            Queue(FRequests.Add(std::move(request)));
        }
        FNextID = kFirstRequestID + static_cast<std::int32_t>(FRequests.Size());
    }

    void Run() {
        OpenBindings();
        FStart = TClock::now();
        FLastSend = FStart;
        FNextSend = FStart;
        while (!Finished() && !FEvents.StopRequested()) {
            SendDue();
            Expire();
            Listen();
            Report(FLookups.Take());
            ReportProgress();
        }
        const bool stopped = FEvents.StopRequested();
        for (auto& [address, agent] : FAgents) {
            Finish(agent);
        }
        Report(FLookups.TakeAll(stopped));
        FLastProgress = {};
        ReportProgress();
    }

  private:
    enum class TStage { Held, LookingUp, Reported };
    struct TAgentState {
        TAgentRecord Record;
        TStage Stage = TStage::Held;
    };

    void OpenBindings() {
        std::vector<std::string> addresses{""};
        for (const TScanPlan::TLocalLink& link : FPlan.Links) {
            addresses.push_back(AddressText(link.Address));
        }
        const bool broadcast = !FPlan.Links.empty() ||
                               std::any_of(FPlan.Targets.begin(), FPlan.Targets.end(),
                                           [](const auto& target) { return target.Broadcast; });
        for (const std::string& address : addresses) {
            auto binding = std::make_unique<TIdSocketHandle>();
            binding->SetIP(address);
            binding->SetReceiveBufferSize(kReceiveBufferOctets);
            binding->SetBroadcastEnabled(broadcast);
            binding->AllocateSocket();
            binding->Bind();
            TIdStack::SharedStack()->SetSocketOption(binding->Handle(), SOL_SOCKET, SO_SNDBUF,
                                                     kSendBufferOctets);
            FWaitSet.Add(binding->Handle());
            FBindings.push_back(std::move(binding));
        }
    }

    void Queue(std::size_t request) { FSendQueue.push_back(request); }

    // One send every 1 / Rate seconds; the loop catches up with the sends it was late for, but
    // never with more than kLongestCatchUp of them, so that a send that had to wait is not
    // followed by a burst.
    TClock::time_point NextSendTime() const { return FNextSend; }

    void SendDue() {
        while (!FSendQueue.empty() && TClock::now() >= std::max(NextSendTime(), FPausedUntil)) {
            const std::size_t index = FSendQueue.front();
            FSendQueue.pop_front();
            Send(index);
        }
    }

    void Send(std::size_t index) {
        TScanRequest& request = FRequests[index];
        const std::string ip = AddressText(request.Address);
        try {
            FBindings[request.Binding]->SendTo(
                ip, kAgentPort, TIdBytes(request.Octets.begin(), request.Octets.end()), Id_IPv4);
        } catch (const EIdSocketError& e) {
            if (SystemFull(e)) {
                FPausedUntil = TClock::now() + kFullSystemPause;
                FSendQueue.push_front(index);
                return;
            }
            Failed(request, {ip, e.LastError(), SocketErrorSystemText(e.LastError())});
            return;
        } catch (const EIdPackageSizeTooBig&) {
            Failed(request, {ip, 0, {}});
            return;
        }
        ++FSent;
        ++request.Attempts;
        request.LastSent = TClock::now();
        FNextSend = std::max(FNextSend + FSendInterval, request.LastSent - kLongestCatchUp);
        FLastSend = request.LastSent;
        FTimeouts.push_back(index);
    }

    // The request is given up; its cause is reported the first time only.
    void Failed(TScanRequest& request, const TSendFailure& failure) {
        if (FFailureCauses.insert(failure.Code).second) {
            FEvents.SendFailed(failure);
        }
        request.Attempts = FPlan.Retries + 1;
        request.LastSent = TClock::now() - milliseconds(FPlan.WaitMs);
    }

    // Requests whose wait is over: an unanswered unicast request goes again while it may; the
    // agents that waited for it (all of them, for a broadcast) may be complete now.
    void Expire() {
        const TClock::time_point now = TClock::now();
        while (!FTimeouts.empty() && now >= FRequests.Deadline(FRequests[FTimeouts.front()])) {
            const std::size_t index = FTimeouts.front();
            FTimeouts.pop_front();
            TScanRequest& request = FRequests[index];
            if (request.Broadcast) {
                CheckHeld();
            } else if (!request.Answered && request.Attempts <= FPlan.Retries) {
                Queue(index);
            } else {
                CheckComplete(request.Address);
            }
        }
    }

    bool Finished() const {
        return FSendQueue.empty() && FTimeouts.empty() &&
               TClock::now() >= FLastSend + milliseconds(FPlan.WaitMs);
    }

    // Waits for datagrams until the next thing to do, and reads all that came. While lookups
    // run, the wait is short, so that their results are reported soon after they come.
    void Listen() {
        TClock::time_point until = FLastSend + milliseconds(FPlan.WaitMs);
        if (!FSendQueue.empty()) {
            until = std::max(NextSendTime(), FPausedUntil);
        }
        if (!FTimeouts.empty()) {
            until = std::min(until, FRequests.Deadline(FRequests[FTimeouts.front()]));
        }
        const milliseconds longest =
            FLookups.Outstanding() > 0 ? kLookupResultWait : kProgressInterval;
        const auto wait = std::chrono::ceil<milliseconds>(until - TClock::now());
        if (FWaitSet.SelectRead(static_cast<int>(
                std::clamp<milliseconds::rep>(wait.count(), 0, longest.count())))) {
            for (const auto& binding : FBindings) {
                ReadAll(*binding);
            }
        }
    }

    void ReadAll(TIdSocketHandle& binding) {
        TIdBytes buffer;
        while (binding.Select(0)) {
            buffer.resize(kDatagramRoom);
            std::string ip;
            std::uint16_t port = 0;
            TIdIPVersion version = Id_IPv4;
            try {
                buffer.resize(
                    static_cast<std::size_t>(binding.RecvFrom(buffer, ip, port, version)));
            } catch (const EIdSocketError&) {
                continue;  // lost on the way (too long, or an error the system queued)
            }
            Handle(ip, std::string(buffer.begin(), buffer.end()), TClock::now());
        }
    }

    void Handle(const std::string& ip, const std::string& datagram, TClock::time_point arrival) {
        in_addr parsed{};
        if (inet_pton(AF_INET, ip.c_str(), &parsed) != 1) {
            return;
        }
        const std::uint32_t from = ntohl(parsed.s_addr);
        const TScanReply reply = ReadScanReply(FRecord, datagram);
        if (reply.Kind == TScanReply::TKind::Report) {
            HandleReport(from, reply, arrival);
        } else if (reply.Kind == TScanReply::TKind::Response) {
            HandleResponse(from, reply, arrival);
        }
    }

    TAgentState& Agent(std::uint32_t address, const TScanRequest& request,
                       TClock::time_point arrival) {
        auto [found, added] = FAgents.try_emplace(address);
        TAgentState& agent = found->second;
        if (added) {
            agent.Record.Address = address;
            agent.Record.Ip = AddressText(address);
            agent.Record.RttMs =
                std::chrono::duration<double, std::milli>(arrival - request.LastSent).count();
            FHeld.insert(address);
        }
        return agent;
    }

    void MarkAnswered(TScanRequest& request, std::uint32_t from) {
        if (request.Broadcast) {
            request.AnsweredBy.insert(from);
        } else {
            request.Answered = true;
        }
    }

    void HandleReport(std::uint32_t from, const TScanReply& reply, TClock::time_point arrival) {
        TScanRequest* request = FRequests.Asked(from, reply);
        if (request == nullptr || reply.EngineID.empty()) {
            return;
        }
        MarkAnswered(*request, from);
        TAgentRecord& record = Agent(from, *request, arrival).Record;
        record.Versions.insert("3");
        record.EngineID = reply.EngineID;
        record.EngineBoots = reply.EngineBoots;
        record.EngineTime = reply.EngineTime;
        CheckComplete(from);
    }

    void HandleResponse(std::uint32_t from, const TScanReply& reply, TClock::time_point arrival) {
        TScanRequest* request = FRequests.Asked(from, reply);
        if (request == nullptr ||
            (request->Broadcast ? request->AnsweredBy.count(from) != 0 : request->Answered)) {
            return;  // not asked, or a duplicate
        }
        if (request->Kind == TProbeKind::SysDescr) {
            if (!reply.Description) {
                return;
            }
            MarkAnswered(*request, from);
            AddDescription(from, *request, reply, arrival);
        } else {
            MarkAnswered(*request, from);
            AddDetails(*request, reply);
        }
        CheckComplete(from);
    }

    void AddDescription(std::uint32_t from, const TScanRequest& request, const TScanReply& reply,
                        TClock::time_point arrival) {
        TAgentState& agent = Agent(from, request, arrival);
        TAgentRecord& record = agent.Record;
        record.Versions.insert(VersionName(request.Version));
        if (record.Description) {
            return;
        }
        record.Description = reply.Description;
        record.Community = request.Community;
        if (FPlan.Details) {
            std::vector<std::string> oids;
            for (const TDetailObject& object : kDetailObjects) {
                oids.emplace_back(object.Oid);
            }
            AskDetails(from, request.Community, request.Version, std::move(oids));
        }
    }

    void AskDetails(std::uint32_t address, const std::string& community, std::int32_t version,
                    std::vector<std::string> oids) {
        Queue(
            FRequests.Add(DetailsRequest(address, community, version, FNextID++, std::move(oids))));
    }

    // A version 1 agent that lacks one object answers noSuchName for the whole request: the
    // others are asked again without it.
    void AddDetails(const TScanRequest& request, const TScanReply& reply) {
        const std::size_t failed = static_cast<std::size_t>(reply.ErrorIndex);
        if (reply.ErrorStatus == kNoSuchName && failed >= 1 && failed <= request.Oids.size()) {
            std::vector<std::string> rest = request.Oids;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(failed - 1));
            if (!rest.empty()) {
                AskDetails(request.Address, request.Community, request.Version, std::move(rest));
            }
            return;
        }
        if (reply.ErrorStatus != 0) {
            return;
        }
        TAgentRecord& record = FAgents[request.Address].Record;
        for (std::size_t i = 0; i < reply.Oids.size() && i < reply.Values.size(); ++i) {
            const char* field = DetailField(reply.Oids[i]);
            if (field != nullptr && !IsException(reply.Values[i].TypeCode)) {
                record.Details[field] = Utf16ToUtf8(CodePageToText(reply.Values[i].Text));
            }
        }
    }

    // noSuchObject, noSuchInstance and endOfMibView of version 2c.
    static bool IsException(std::int32_t typeCode) { return typeCode >= 0x80 && typeCode <= 0x82; }

    void CheckComplete(std::uint32_t address) {
        const auto found = FAgents.find(address);
        if (found != FAgents.end() && found->second.Stage == TStage::Held &&
            !FRequests.Pending(address, TClock::now())) {
            Finish(found->second);
        }
    }

    // The wait of a broadcast is over: agents held for it only are complete.
    void CheckHeld() {
        const std::vector<std::uint32_t> held(FHeld.begin(), FHeld.end());
        for (const std::uint32_t address : held) {
            CheckComplete(address);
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
            agent.Stage = TStage::Reported;
            FEvents.AgentKnown(agent.Record);
        }
    }

    void ReportProgress() {
        const TClock::time_point now = TClock::now();
        if (now - FLastProgress < kProgressInterval) {
            return;
        }
        FLastProgress = now;
        FEvents.Progress(
            {FSent, FAgents.size(), std::chrono::duration_cast<milliseconds>(now - FStart)});
    }

    const TScanPlan& FPlan;
    TScanEvents& FEvents;
    TIdStackUsage FStackUsage;  // the socket layer lives as long as a scan
    TRequestBook FRequests;
    std::deque<std::size_t> FSendQueue;
    std::deque<std::size_t> FTimeouts;  // requests sent, in deadline order
    std::int32_t FNextID = kFirstRequestID;
    std::vector<std::unique_ptr<TIdSocketHandle>> FBindings;
    TIdSocketList FWaitSet;
    TMySNMPInfo FRecord{kReadCommunity, kAgentPort};
    std::map<std::uint32_t, TAgentState> FAgents;
    std::set<std::uint32_t> FHeld;  // agents that an answer still to come could change
    std::set<int> FFailureCauses;
    std::size_t FSent = 0;
    const TClock::duration FSendInterval = std::chrono::duration_cast<TClock::duration>(
        std::chrono::duration<double>(1.0 / FPlan.Rate));
    TClock::time_point FStart;
    TClock::time_point FNextSend;
    TClock::time_point FLastSend;
    TClock::time_point FPausedUntil;
    TClock::time_point FLastProgress;
    TNeighbourLookups FLookups;
    bool FMacLookupFailed = false;  // reported once a scan
};

}  // namespace

std::vector<TPlannedRequest> PlanRequests(const TScanPlan& plan) {
    std::vector<TPlannedRequest> planned;
    for (const TScanRequest& request : FirstRequests(plan)) {
        planned.push_back({AddressText(request.Address),
                           request.Binding == 0
                               ? std::string()
                               : AddressText(plan.Links[request.Binding - 1].Address),
                           DescribeRequest(request), request.Octets});
    }
    return planned;
}

void RunScan(const TScanPlan& plan, TScanEvents& events) {
    TScanner(plan, events).Run();
}
