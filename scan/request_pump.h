#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "discovery/host_address.h"
#include "scan/datagram_port.h"
#include "scan/delivery.h"
#include "scan/round_trip_estimator.h"
#include "scan/scan_clock.h"

// One request as the pump sends it; what it asks is its owner's business.
struct TPumpRequest {
    THostAddress Address;
    TDelivery Delivery = TDelivery::Unicast;
    std::size_t Binding = 0;  // see TDatagramPort::Send
    std::string Octets;
    // What every answer to it carries and answers to the other requests to the same address do
    // not: its request-id, or its version and community where the request-id is 0.
    std::string Key;
};

struct TPumpSettings {
    int Rate = 1;                          // requests per second at most
    int Retries = 1;                       // resends of an unanswered unicast request
    std::chrono::milliseconds Wait{1000};  // a broadcast's wait, and the longest unicast one
    std::chrono::milliseconds Floor{100};  // the shortest unicast wait
};

// What the pump tells its owner.
class TPumpEvents {
  public:
    virtual ~TPumpEvents() = default;
    // The system refused request `id` (with the transport's Windows Sockets code; 0: longer than
    // a datagram): given up.
    virtual void RequestFailed(std::size_t id, int code) = 0;
    // The wait of request `id` is over: a broadcast's, or the last of an unanswered unicast one.
    virtual void WaitOver(std::size_t id) = 0;
};

// Sends requests at the scan's rate, resends unanswered unicast ones, and tells which request an
// answer is for: through a map by address, whatever the number of requests. A unicast
// request is waited for as long as the round trips measured so far say (TRoundTripEstimator),
// longer at each resend; a broadcast for the whole wait, since slow agents answer late. Answered
// unicast requests leave it; given-up ones still take a late answer.
class TRequestPump {
  public:
    using TTime = TScanClock::TTime;

    TRequestPump(const TPumpSettings& settings, const TScanClock& clock, TDatagramPort& port,
                 TPumpEvents& events);

    // Queues a request after those already queued; its id, counted from 0.
    std::size_t Add(TPumpRequest request);
    const TPumpRequest& Request(std::size_t id) const { return FRequests[id].Request; }

    // Sends what is due and ends the waits that are over.
    void Turn();
    // When Turn has something to do next.
    TTime NextEvent() const;
    // Nothing queued, nothing waited for.
    bool Idle() const { return FSendQueue.empty() && FWaited == 0; }

    // The sent request that `from` answers with `key`: a unicast one to `from`, else a broadcast
    // or multicast of its family (and of its link, for a link-local `from`) that it has not
    // answered yet.
    std::optional<std::size_t> Find(const THostAddress& from, const std::string& key) const;
    // From the last sending of request `id` to `arrival`.
    TTime::duration RoundTrip(std::size_t id, TTime arrival) const;
    // Request `id` is answered by `from`, which arrived at `arrival`.
    void Answered(std::size_t id, const THostAddress& from, TTime arrival);

    // Whether an answer still to come could change what is known of `address`: a unicast request
    // to it that is neither answered nor given up, or a broadcast or multicast it may answer and
    // has not, that is still to go or still waited for.
    bool Pending(const THostAddress& address) const;
    std::size_t Sent() const { return FSent; }

  private:
    enum class TState { Queued, Waited, Answered, Over };
    struct TEntry {
        TPumpRequest Request;
        TState State = TState::Queued;
        int Attempts = 0;
        TTime LastSent;
        std::set<THostAddress> AnsweredBy;  // a broadcast's agents
    };
    struct TDeadline {
        TTime When;
        std::size_t Id;
        int Attempt;
        bool operator>(const TDeadline& other) const { return When > other.When; }
    };
    void Send(std::size_t id);
    void Expire(const TDeadline& deadline);
    void Settle(std::size_t id, TState state);

    const TPumpSettings FSettings;
    const TScanClock& FClock;
    TDatagramPort& FPort;
    TPumpEvents& FEvents;
    TRoundTripEstimator FEstimator;
    std::vector<TEntry> FRequests;
    std::deque<std::size_t> FSendQueue;
    std::priority_queue<TDeadline, std::vector<TDeadline>, std::greater<>> FDeadlines;
    // Sent unicast requests not answered yet, by address: a few each.
    std::unordered_map<THostAddress, std::vector<std::size_t>> FUnicast;
    std::vector<std::size_t> FBroadcasts;
    std::unordered_map<THostAddress, std::size_t>
        FLiveByAddress;       // unicast, not answered nor given up
    std::size_t FWaited = 0;  // sent and waited for
    std::size_t FSent = 0;
    const TTime::duration FSendInterval;
    TTime FNextSend;
    TTime FPausedUntil;
};
