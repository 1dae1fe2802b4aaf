#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "discovery/neighbour_table.h"
#include "scan/scan_listings.h"

// The MAC address and vendor of each agent, looked up on worker threads so that the scan loop
// never waits for a neighbour that nobody owns (up to kNeighbourResolveTimeout each). At most
// kLookupWorkers run at once.
class TNeighbourLookups {
  public:
    struct TFound {
        THostAddress Address;
        std::string Mac;              // as the window shows it; empty when unknown
        std::string Vendor;           // empty when unknown
        std::string Failure;          // the system's reason when it failed the lookup
        std::uint32_t Interface = 0;  // of the MAC's link; 0 when unknown
    };
    static constexpr std::size_t kLookupWorkers = 32;
    // The system's lookup of an address, or a test's.
    using TResolve = std::function<TNeighbourLookup(const THostAddress& address)>;

    TNeighbourLookups(TResolve resolve, TScanListings& listings);
    // Drops the lookups not started and waits for those running.
    ~TNeighbourLookups();
    TNeighbourLookups(const TNeighbourLookups&) = delete;
    TNeighbourLookups& operator=(const TNeighbourLookups&) = delete;

    void Ask(const THostAddress& address);
    // Lookups asked and not yet taken.
    std::size_t Outstanding() const;
    // The lookups finished since the last call; never waits.
    std::vector<TFound> Take();
    // Every lookup asked, after waiting for the running ones; those not started yet are dropped
    // when `dropWaiting`, and then come back without MAC.
    std::vector<TFound> TakeAll(bool dropWaiting);

  private:
    void Work();
    TFound Look(const THostAddress& address);

    const TResolve FResolve;
    TScanListings& FListings;

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<THostAddress> FWaiting;
    std::vector<TFound> FFound;
    std::size_t FRunning = 0;
    std::size_t FIdle = 0;
    bool FClosing = false;
    std::vector<std::thread> FWorkers;
};
