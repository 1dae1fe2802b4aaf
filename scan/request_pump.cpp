#include "scan/request_pump.h"

#include <algorithm>

#include "transport/id_exception.h"
#include "transport/socket_error.h"

namespace {

using std::chrono::milliseconds;

// A send the system refused for lack of room (its neighbour table or buffers full): tried again
// after this pause rather than reported.
constexpr milliseconds kFullSystemPause{50};
// The longest run of late sends made at once.
constexpr milliseconds kLongestCatchUp{10};

bool SystemFull(const EIdSocketError& e) {
    return e.LastError() == Id_WSAENOBUFS || e.LastError() == Id_WSAEWOULDBLOCK;
}

// Whether `from` may answer a request to many: it is of the request's family and, when it has a
// scope, on the link the request went out of.
bool MayAnswer(const TPumpRequest& request, const THostAddress& from) {
    return request.Address.Family() == from.Family() &&
           (from.ScopeId() == 0 || from.ScopeId() == request.Address.ScopeId());
}

}  // namespace

TRequestPump::TRequestPump(const TPumpSettings& settings, const TScanClock& clock,
                           TDatagramPort& port, TPumpEvents& events)
    : FSettings(settings),
      FClock(clock),
      FPort(port),
      FEvents(events),
      FEstimator(settings.Floor, settings.Wait),
      FSendInterval(std::chrono::duration_cast<TTime::duration>(
          std::chrono::duration<double>(1.0 / settings.Rate))),
      FNextSend(clock.Now()) {}

std::size_t TRequestPump::Add(TPumpRequest request) {
    const std::size_t id = FRequests.size();
    if (ToMany(request.Delivery)) {
        FBroadcasts.push_back(id);
    } else {
        ++FLiveByAddress[request.Address];
    }
    TEntry entry;
    entry.Request = std::move(request);
    FRequests.push_back(std::move(entry));
    FSendQueue.push_back(id);
    return id;
}

// One send every 1 / Rate seconds; the pump catches up with the sends it was late for, but never
// with more than kLongestCatchUp of them, so that a send that had to wait is not followed by a
// burst.
void TRequestPump::Turn() {
    for (;;) {
        while (!FSendQueue.empty() && FRequests[FSendQueue.front()].State != TState::Queued) {
            FSendQueue.pop_front();  // answered while it waited to go again
        }
        if (FSendQueue.empty() || FClock.Now() < std::max(FNextSend, FPausedUntil)) {
            break;
        }
        const std::size_t id = FSendQueue.front();
        FSendQueue.pop_front();
        Send(id);
    }
    while (!FDeadlines.empty() && FDeadlines.top().When <= FClock.Now()) {
        const TDeadline deadline = FDeadlines.top();
        FDeadlines.pop();
        Expire(deadline);
    }
}

TRequestPump::TTime TRequestPump::NextEvent() const {
    TTime next = TTime::max();
    if (!FSendQueue.empty()) {
        next = std::max(FNextSend, FPausedUntil);
    }
    if (!FDeadlines.empty()) {
        next = std::min(next, FDeadlines.top().When);
    }
    return next;
}

void TRequestPump::Send(std::size_t id) {
    TEntry& entry = FRequests[id];
    const TPumpRequest& request = entry.Request;
    try {
        FPort.Send(request.Binding, request.Address, request.Octets);
    } catch (const EIdSocketError& e) {
        if (SystemFull(e)) {
            FPausedUntil = FClock.Now() + kFullSystemPause;
            FSendQueue.push_front(id);
            return;
        }
        Settle(id, TState::Over);
        FEvents.RequestFailed(id, e.LastError());
        return;
    } catch (const EIdPackageSizeTooBig&) {
        Settle(id, TState::Over);
        FEvents.RequestFailed(id, 0);
        return;
    }
    const TTime now = FClock.Now();
    ++FSent;
    ++entry.Attempts;
    entry.LastSent = now;
    entry.State = TState::Waited;
    ++FWaited;
    FNextSend = std::max(FNextSend + FSendInterval, now - kLongestCatchUp);
    if (!ToMany(request.Delivery) && entry.Attempts == 1) {
        FUnicast[request.Address].push_back(id);
    }
    const TTime::duration wait =
        ToMany(request.Delivery) ? FSettings.Wait : FEstimator.Timeout(entry.Attempts);
    FDeadlines.push({now + wait, id, entry.Attempts});
}

void TRequestPump::Expire(const TDeadline& deadline) {
    TEntry& entry = FRequests[deadline.Id];
    if (entry.State != TState::Waited || entry.Attempts != deadline.Attempt) {
        return;  // answered meanwhile
    }
    --FWaited;
    if (!ToMany(entry.Request.Delivery) && entry.Attempts <= FSettings.Retries) {
        entry.State = TState::Queued;
        FSendQueue.push_back(deadline.Id);
        return;
    }
    Settle(deadline.Id, TState::Over);
    FEvents.WaitOver(deadline.Id);
}

// A unicast request that was still to go or waited for leaves the live ones of its address.
void TRequestPump::Settle(std::size_t id, TState state) {
    TEntry& entry = FRequests[id];
    const bool live = entry.State == TState::Queued || entry.State == TState::Waited;
    entry.State = state;
    if (live && !ToMany(entry.Request.Delivery)) {
        const auto count = FLiveByAddress.find(entry.Request.Address);
        if (--count->second == 0) {
            FLiveByAddress.erase(count);
        }
    }
}

std::optional<std::size_t> TRequestPump::Find(const THostAddress& from,
                                              const std::string& key) const {
    if (const auto own = FUnicast.find(from); own != FUnicast.end()) {
        for (const std::size_t id : own->second) {
            if (FRequests[id].Request.Key == key) {
                return id;
            }
        }
    }
    for (const std::size_t id : FBroadcasts) {
        const TEntry& entry = FRequests[id];
        if (entry.Attempts > 0 && entry.Request.Key == key && MayAnswer(entry.Request, from) &&
            entry.AnsweredBy.count(from) == 0) {
            return id;
        }
    }
    return std::nullopt;
}

TRequestPump::TTime::duration TRequestPump::RoundTrip(std::size_t id, TTime arrival) const {
    return arrival - FRequests[id].LastSent;
}

void TRequestPump::Answered(std::size_t id, const THostAddress& from, TTime arrival) {
    TEntry& entry = FRequests[id];
    if (ToMany(entry.Request.Delivery)) {
        entry.AnsweredBy.insert(from);
        return;
    }
    if (entry.State == TState::Waited) {
        --FWaited;
        // A request sent again could be answered by either copy.
        if (entry.Attempts == 1) {
            FEstimator.Measure(arrival - entry.LastSent);
        }
    }
    Settle(id, TState::Answered);
    const auto own = FUnicast.find(entry.Request.Address);
    if (own != FUnicast.end()) {
        std::erase(own->second, id);
        if (own->second.empty()) {
            FUnicast.erase(own);
        }
    }
}

bool TRequestPump::Pending(const THostAddress& address) const {
    if (FLiveByAddress.count(address) != 0) {
        return true;
    }
    return std::any_of(FBroadcasts.begin(), FBroadcasts.end(), [&](std::size_t id) {
        const TEntry& entry = FRequests[id];
        return (entry.State == TState::Queued || entry.State == TState::Waited) &&
               MayAnswer(entry.Request, address) && entry.AnsweredBy.count(address) == 0;
    });
}
