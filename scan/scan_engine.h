#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scan/agent_record.h"
#include "scan/crawl.h"
#include "scan/datagram_port.h"
#include "scan/delivery.h"
#include "scan/neighbour_lookups.h"
#include "scan/scan_clock.h"

// What one scan asks, and of whom.
struct TScanPlan {
    struct TTargetAddress {
        THostAddress Address;
        TDelivery Delivery;
        std::size_t Binding = 0;  // see TDatagramPort::Send
        // The prefix length of the block it is one address of; none for an address alone.
        std::optional<int> Block = std::nullopt;
    };
    // A local address that requests leave from, so that they leave by its interface: an IPv4
    // address for the limited broadcast, or the link-local IPv6 address of an interface (its scope
    // the interface) for what is sent on that link.
    struct TLocalLink {
        std::string Name;
        THostAddress Address;
    };

    std::vector<TTargetAddress> Targets;
    std::vector<std::string> Communities;
    std::int32_t SnmpVersion = 0;   // the wire value: 0 for version 1, 1 for 2c
    bool V3 = false;                // the engine-discovery probe as well
    bool Details = false;           // sysObjectID, sysUpTime, sysContact, sysName, sysLocation
    std::vector<TLocalLink> Links;  // the bindings 1... of the targets
    int Retries = 1;                // resends of an unanswered unicast request
    int Rate = 1;                   // requests per second at most
    int WaitMs = 1000;              // a broadcast's wait, the longest unicast one
    // Rounds that ask what the tables of the agents found tell; none: one round.
    std::optional<TCrawlPlan> Crawl;
};

// One request as it goes on the wire, for a dry run.
struct TPlannedRequest {
    std::string Destination;  // the address's text
    std::string Via;          // the local address it leaves from; empty: any
    std::string Kind;         // "sysDescr v1 merlak", "engine discovery v3"
    std::string Octets;
};

struct TScanProgress {
    std::size_t Sent = 0;
    std::size_t Answered = 0;  // agents known so far
    std::chrono::milliseconds Elapsed{0};
};

// Why the system would not send a request.
struct TSendFailure {
    std::string Ip;          // the first destination it failed for
    int Code = 0;            // the transport's Windows Sockets code; 0: longer than a datagram
    std::string SystemText;  // the system's own words for the code; empty for 0
};

class TScanEvents {
  public:
    virtual ~TScanEvents() = default;
    // An agent whose record no answer still to come can change, with its MAC and vendor.
    virtual void AgentKnown(const TAgentRecord& agent) = 0;
    // Requests could not be sent, for this cause; the scan goes on without them. Once per cause.
    virtual void SendFailed(const TSendFailure& failure) = 0;
    // Now and then while the scan runs, and once at its end.
    virtual void Progress(const TScanProgress& progress) = 0;
    // Asked at every turn of the loop: true ends the scan there. Nothing more is sent, the agents
    // known so far are reported, those whose MAC is not looked up yet without it.
    virtual bool StopRequested() = 0;
    // The system failed a MAC lookup: the first failure of the scan, with the system's reason.
    // The agents go on without MAC addresses.
    virtual void MacLookupFailed(const std::string& reason) = 0;
};

// The first requests of the plan, in the order they are sent (before any retry or details).
std::vector<TPlannedRequest> PlanRequests(const TScanPlan& plan);

// The scan loop over the time, the network and the MAC lookups it is given: the system's, or a
// test's. Sends the plan's requests at its rate, resends unanswered unicast requests, asks each
// agent for its details when the plan says so, and ends once every request is answered or its
// wait is over (TRequestPump). A crawl goes on with the rounds that TCrawl gives, each ending the
// same way, and reports one record per device once the last round is over; so does a scan that
// asks in both families, where one device may answer in each. A reply with no binding,
// malformed, oversize or from an address that was not asked (other than to a broadcast) is ignored.
// MAC addresses are looked up beside the loop, which goes on listening; the scan's end waits for
// the lookups still running.
class TScanEngine {
  public:
    TScanEngine(const TScanClock& clock, TDatagramPort& port, TNeighbourLookups::TResolve resolve,
                TScanListings& listings);

    void Run(const TScanPlan& plan, TScanEvents& events);

  private:
    const TScanClock& FClock;
    TDatagramPort& FPort;
    const TNeighbourLookups::TResolve FResolve;
    TScanListings& FListings;
};

// A scan over the system's clock, UDP sockets and neighbour table. Raises the socket layer's
// error when the sockets cannot be opened.
void RunScan(const TScanPlan& plan, TScanEvents& events, TScanListings& listings);
