/*
 * Holds the requests of one scan in a vector whose indexes never change, and indexes them three
 * ways: engine and details probes by id in FById, unicast requests by target address in FUnicast,
 * and broadcasts in their own list. Add files each request under these indexes. Asked uses them to
 * find the request a reply answers. Pending uses them with Deadline to tell whether an agent's
 * answers may still arrive.
 */
#include "scan/request_book.h"

#include <utility>

TRequestBook::TRequestBook(int retries, std::chrono::milliseconds wait)
    : FRetries(retries), FWait(wait) {}

std::size_t TRequestBook::Add(TScanRequest request) {
    // The index is the size before the push, and nothing here removes a request, so it stays
    // valid.
    const std::size_t index = FRequests.size();
    // Replies to sysDescr probes carry request-id 0, so these probes are matched by address in
    // Asked rather than by id.
    if (request.Kind != TProbeKind::SysDescr) {
        FById.emplace(request.Id, index);
    }
    if (request.Broadcast) {
        FBroadcasts.push_back(index);
    } else {
        FUnicast[request.Address].push_back(index);
    }
    FRequests.push_back(std::move(request));
    return index;
}

TScanRequest* TRequestBook::Asked(std::uint32_t from, const TScanReply& reply) {
    // A Response with request-id 0 is a sysDescr answer; a Report is looked up by its msgID and
    // any other reply by its request-id.
    const bool bySysDescr = reply.Kind == TScanReply::TKind::Response && reply.RequestID == 0;
    if (!bySysDescr) {
        const auto found =
            FById.find(reply.Kind == TScanReply::TKind::Report ? reply.MsgID : reply.RequestID);
        if (found == FById.end()) {
            return nullptr;
        }
        TScanRequest& request = FRequests[found->second];
        const bool fromAsked = request.Broadcast || request.Address == from;
        // A request with no attempts has not gone yet and takes no answer; a unicast request also
        // takes it only from the address it went to.
        return Matches(request, reply) && request.Attempts > 0 && fromAsked ? &request : nullptr;
    }
    // The first matching request that was sent wins, in order of Add: `from`'s own unicast
    // requests first, then the broadcasts.
    if (const auto own = FUnicast.find(from); own != FUnicast.end()) {
        for (const std::size_t index : own->second) {
            if (Matches(FRequests[index], reply) && FRequests[index].Attempts > 0) {
                return &FRequests[index];
            }
        }
    }
    for (const std::size_t index : FBroadcasts) {
        if (Matches(FRequests[index], reply) && FRequests[index].Attempts > 0) {
            return &FRequests[index];
        }
    }
    return nullptr;
}

bool TRequestBook::Matches(const TScanRequest& request, const TScanReply& reply) {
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

bool TRequestBook::Pending(std::uint32_t address, TClock::time_point now) const {
    if (const auto own = FUnicast.find(address); own != FUnicast.end()) {
        for (const std::size_t index : own->second) {
            const TScanRequest& request = FRequests[index];
            // With retries 1, a request sent once (Attempts 1) counts as pending even after its
            // deadline, because it will go again; after the second sending it counts only until
            // LastSent plus the wait.
            if (!request.Answered && (request.Attempts == 0 || request.Attempts <= FRetries ||
                                      now < Deadline(request))) {
                return true;
            }
        }
    }
    for (const std::size_t index : FBroadcasts) {
        const TScanRequest& request = FRequests[index];
        // Broadcasts are never resent, so one stays pending only until `address` answers it or its
        // wait ends.
        if (request.AnsweredBy.count(address) == 0 &&
            (request.Attempts == 0 || now < Deadline(request))) {
            return true;
        }
    }
    return false;
}
