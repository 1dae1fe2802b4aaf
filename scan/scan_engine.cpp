#include "scan/scan_engine.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "discovery/code_page.h"
#include "discovery/discovery_request.h"
#include "discovery/mac_address.h"
#include "discovery/utf8.h"
#include "discovery/vendor_registry.h"
#include "scan/scan_reply.h"
#include "scan/scan_requests.h"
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
constexpr char kMacSeparator = '-';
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
        : FPlan(plan), FEvents(events), FRequests(FirstRequests(plan)) {
        for (std::size_t i = 0; i < FRequests.size(); ++i) {
            Queue(i);
        }
        FNextID = kFirstRequestID + static_cast<std::int32_t>(FRequests.size());
    }

    void Run() {
        OpenBindings();
        FStart = TClock::now();
        FLastSend = FStart;
        FNextSend = FStart;
        while (!Finished()) {
            SendDue();
            Retry();
            Listen();
            ReportProgress();
        }
        for (auto& [address, agent] : FAgents) {
            Finish(agent);
        }
        FLastProgress = {};
        ReportProgress();
    }

  private:
    struct TAgentState {
        TAgentRecord Record;
        bool Printed = false;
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
            FEvents.SendFailed(ip, e.Message());
            request.Attempts = FPlan.Retries + 1;
            request.LastSent = TClock::now() - milliseconds(FPlan.WaitMs);
            return;
        }
        ++FSent;
        ++request.Attempts;
        request.LastSent = TClock::now();
        FNextSend = std::max(FNextSend + FSendInterval, request.LastSent - kLongestCatchUp);
        FLastSend = request.LastSent;
        if (!request.Broadcast) {
            FTimeouts.push_back(index);
        }
    }

    TClock::time_point Deadline(const TScanRequest& request) const {
        return request.LastSent + milliseconds(FPlan.WaitMs);
    }

    // Unicast requests still unanswered once their wait is over go again, while they may.
    void Retry() {
        const TClock::time_point now = TClock::now();
        while (!FTimeouts.empty() && now >= Deadline(FRequests[FTimeouts.front()])) {
            const std::size_t index = FTimeouts.front();
            FTimeouts.pop_front();
            TScanRequest& request = FRequests[index];
            if (!request.Answered && request.Attempts <= FPlan.Retries) {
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

    // Waits for datagrams until the next thing to do, and reads all that came.
    void Listen() {
        TClock::time_point until = FLastSend + milliseconds(FPlan.WaitMs);
        if (!FSendQueue.empty()) {
            until = std::max(NextSendTime(), FPausedUntil);
        }
        if (!FTimeouts.empty()) {
            until = std::min(until, Deadline(FRequests[FTimeouts.front()]));
        }
        const auto wait = std::chrono::ceil<milliseconds>(until - TClock::now());
        if (FWaitSet.SelectRead(static_cast<int>(
                std::clamp<milliseconds::rep>(wait.count(), 0, kProgressInterval.count())))) {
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
            Handle(ip, std::string(buffer.begin(), buffer.end()));
        }
    }

    void Handle(const std::string& ip, const std::string& datagram) {
        in_addr parsed{};
        if (inet_pton(AF_INET, ip.c_str(), &parsed) != 1) {
            return;
        }
        const std::uint32_t from = ntohl(parsed.s_addr);
        const TScanReply reply = ReadScanReply(FRecord, datagram);
        if (reply.Kind == TScanReply::TKind::Report) {
            HandleReport(from, reply);
        } else if (reply.Kind == TScanReply::TKind::Response) {
            HandleResponse(from, reply);
        }
    }

    // The request that `from` answers, or null when nobody asked it.
    TScanRequest* Asked(std::uint32_t from, const TScanReply& reply) {
        TScanRequest* broadcast = nullptr;
        for (TScanRequest& request : FRequests) {
            if (!Matches(request, reply) || request.Attempts == 0) {
                continue;
            }
            if (!request.Broadcast && request.Address == from) {
                return &request;
            }
            if (request.Broadcast && broadcast == nullptr) {
                broadcast = &request;
            }
        }
        return broadcast;
    }

    static bool Matches(const TScanRequest& request, const TScanReply& reply) {
        if (reply.Kind == TScanReply::TKind::Report) {
            return request.Kind == TProbeKind::Engine && request.Id == reply.MsgID;
        }
        if (request.Version != reply.Version || request.Community != reply.Community) {
            return false;
        }
        return request.Kind == TProbeKind::SysDescr
                   ? reply.RequestID == 0
                   : request.Kind == TProbeKind::Details && request.Id == reply.RequestID;
    }

    TAgentState& Agent(std::uint32_t address, const TScanRequest& request) {
        auto [found, added] = FAgents.try_emplace(address);
        TAgentState& agent = found->second;
        if (added) {
            agent.Record.Address = address;
            agent.Record.Ip = AddressText(address);
            agent.Record.RttMs =
                std::chrono::duration<double, std::milli>(TClock::now() - request.LastSent).count();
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

    void HandleReport(std::uint32_t from, const TScanReply& reply) {
        TScanRequest* request = Asked(from, reply);
        if (request == nullptr || reply.EngineID.empty()) {
            return;
        }
        MarkAnswered(*request, from);
        TAgentRecord& record = Agent(from, *request).Record;
        record.Versions.insert("3");
        record.EngineID = reply.EngineID;
        record.EngineBoots = reply.EngineBoots;
        record.EngineTime = reply.EngineTime;
        CheckComplete(from);
    }

    void HandleResponse(std::uint32_t from, const TScanReply& reply) {
        TScanRequest* request = Asked(from, reply);
        if (request == nullptr ||
            (request->Broadcast ? request->AnsweredBy.count(from) != 0 : request->Answered)) {
            return;  // not asked, or a duplicate
        }
        if (request->Kind == TProbeKind::SysDescr) {
            if (!reply.Description) {
                return;
            }
            MarkAnswered(*request, from);
            AddDescription(from, *request, reply);
        } else {
            MarkAnswered(*request, from);
            AddDetails(*request, reply);
        }
        CheckComplete(from);
    }

    void AddDescription(std::uint32_t from, const TScanRequest& request, const TScanReply& reply) {
        TAgentState& agent = Agent(from, request);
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
        FRequests.push_back(
            DetailsRequest(address, community, version, FNextID++, std::move(oids)));
        Queue(FRequests.size() - 1);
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

    // Whether an answer still to come could change what is known of the agent at `address`.
    bool Pending(std::uint32_t address) const {
        const TClock::time_point now = TClock::now();
        for (const TScanRequest& request : FRequests) {
            const bool concerns = request.Broadcast
                                      ? request.AnsweredBy.count(address) == 0
                                      : request.Address == address && !request.Answered;
            if (!concerns) {
                continue;
            }
            const bool mayRetry = !request.Broadcast && request.Attempts <= FPlan.Retries;
            if (request.Attempts == 0 || mayRetry || now < Deadline(request)) {
                return true;
            }
        }
        return false;
    }

    void CheckComplete(std::uint32_t address) {
        const auto found = FAgents.find(address);
        if (found != FAgents.end() && !found->second.Printed && !Pending(address)) {
            Finish(found->second);
        }
    }

    void Finish(TAgentState& agent) {
        if (agent.Printed) {
            return;
        }
        agent.Printed = true;
        const TNeighbourLookup lookup = ResolveNeighbour(htonl(agent.Record.Address));
        const std::optional<TMacAddress>& mac = lookup.Mac;
        if (!lookup.Failure.empty() && !FMacLookupFailed) {
            FMacLookupFailed = true;
            FEvents.MacLookupFailed(lookup.Failure);
        }
        if (mac) {
            agent.Record.Mac = FormatMAC(*mac, std::string_view(&kMacSeparator, 1));
            agent.Record.Vendor = FVendors.Vendor(*mac);
        }
        FEvents.AgentKnown(agent.Record);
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
    std::vector<TScanRequest> FRequests;
    std::deque<std::size_t> FSendQueue;
    std::deque<std::size_t> FTimeouts;  // unicast requests sent, in deadline order
    std::int32_t FNextID = kFirstRequestID;
    std::vector<std::unique_ptr<TIdSocketHandle>> FBindings;
    TIdSocketList FWaitSet;
    TMySNMPInfo FRecord{kReadCommunity, kAgentPort};
    std::map<std::uint32_t, TAgentState> FAgents;
    TVendorRegistry FVendors;
    std::size_t FSent = 0;
    const TClock::duration FSendInterval = std::chrono::duration_cast<TClock::duration>(
        std::chrono::duration<double>(1.0 / FPlan.Rate));
    TClock::time_point FStart;
    TClock::time_point FNextSend;
    TClock::time_point FLastSend;
    TClock::time_point FPausedUntil;
    TClock::time_point FLastProgress;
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
