#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "scan/scan_reply.h"
#include "scan/scan_requests.h"

// The requests of one scan, indexed for the two questions the loop asks of every datagram and of
// every agent: which request a reply answers, and whether an answer still to come could change
// what is known of an agent. Both cost what one address's requests and the broadcasts cost,
// whatever the size of the sweep.
class TRequestBook {
  public:
    using TClock = std::chrono::steady_clock;

    // `retries`: resends of an unanswered unicast request; `wait`: how long a request's answers
    // are waited for after it went.
    TRequestBook(int retries, std::chrono::milliseconds wait);

    // Its index, which stays valid for the scan.
    std::size_t Add(TScanRequest request);
    TScanRequest& operator[](std::size_t index) { return FRequests[index]; }
    const TScanRequest& operator[](std::size_t index) const { return FRequests[index]; }
    std::size_t Size() const { return FRequests.size(); }

    TClock::time_point Deadline(const TScanRequest& request) const {
        return request.LastSent + FWait;
    }

    // The sent request that `from` answers, or null when nobody asked it: a unicast request to
    // `from` first, else a broadcast.
    TScanRequest* Asked(std::uint32_t from, const TScanReply& reply);

    // Whether an answer still to come could change what is known of the agent at `address`: a
    // request to it unanswered that is still to go, may go again or is still waited for, or a
    // broadcast it has not answered that is still to go or still waited for.
    bool Pending(std::uint32_t address, TClock::time_point now) const;

  private:
    static bool Matches(const TScanRequest& request, const TScanReply& reply);

    const int FRetries;
    const std::chrono::milliseconds FWait;
    std::vector<TScanRequest> FRequests;
    std::unordered_map<std::int32_t, std::size_t> FById;  // engine probes and details
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> FUnicast;  // by address
    std::vector<std::size_t> FBroadcasts;
};
