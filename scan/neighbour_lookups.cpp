/*
 * Lets the scan loop ask for MAC addresses without waiting on them. Ask puts an address on the
 * FWaiting queue and starts a worker only when none is idle, up to kLookupWorkers. Each worker
 * takes addresses off the queue, runs FResolve with FLock released, and adds a TFound to FFound.
 * The loop then collects results with Take, or with TakeAll at the end. FLock guards the queue,
 * the results and the FRunning and FIdle counters, and FChanged wakes both the workers and
 * TakeAll. The destructor must run before the TScanListings it was given goes away, since running
 * lookups still read it.
 */
#include "scan/neighbour_lookups.h"

#include <optional>
#include <utility>

#include "discovery/mac_address.h"
#include "scan/termination_signals.h"

namespace {

constexpr char kMacSeparator = '-';

}  // namespace

TNeighbourLookups::TNeighbourLookups(TResolve resolve, TScanListings& listings)
    : FResolve(std::move(resolve)), FListings(listings) {}

TNeighbourLookups::~TNeighbourLookups() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FClosing = true;
        // Clearing the queue makes each worker return once its current lookup is done, so the
        // joins below wait for at most one resolve per worker.
        FWaiting.clear();
    }
    FChanged.notify_all();
    for (std::thread& worker : FWorkers) {
        worker.join();
    }
}

void TNeighbourLookups::Ask(const THostAddress& address) {
    std::lock_guard<std::mutex> lock(FLock);
    FWaiting.push_back(address);
    // A worker more only when none is free, so that a scan that finds nobody starts none.
    if (FIdle == 0 && FWorkers.size() < kLookupWorkers) {
        FWorkers.push_back(ThreadWithoutTerminationSignals([this] { Work(); }));
    } else {
        FChanged.notify_all();
    }
}

std::size_t TNeighbourLookups::Outstanding() const {
    std::lock_guard<std::mutex> lock(FLock);
    // An address counts from Ask until its result is taken, so zero means every lookup asked was
    // resolved and handed over.
    return FWaiting.size() + FRunning + FFound.size();
}

std::vector<TNeighbourLookups::TFound> TNeighbourLookups::Take() {
    std::lock_guard<std::mutex> lock(FLock);
    return std::exchange(FFound, {});
}

std::vector<TNeighbourLookups::TFound> TNeighbourLookups::TakeAll(bool dropWaiting) {
    std::unique_lock<std::mutex> lock(FLock);
    if (dropWaiting) {
        for (const THostAddress& address : FWaiting) {
            // Dropped addresses still come back, with an empty Mac, Vendor and Failure and
            // Interface 0, so the caller gets one TFound for every address it asked.
            FFound.push_back({address, {}, {}, {}, 0});
        }
        FWaiting.clear();
    }
    // Work calls notify_all after each result it adds, and that is what wakes this wait once the
    // last running lookup ends.
    FChanged.wait(lock, [this] { return FWaiting.empty() && FRunning == 0; });
    return std::exchange(FFound, {});
}

void TNeighbourLookups::Work() {
    std::unique_lock<std::mutex> lock(FLock);
    for (;;) {
        // FIdle counts workers blocked in the wait, so that Ask starts a new thread only when no
        // existing one could take the address.
        ++FIdle;
        FChanged.wait(lock, [this] { return FClosing || !FWaiting.empty(); });
        --FIdle;
        if (FWaiting.empty()) {
            return;  // closing
        }
        const THostAddress address = FWaiting.front();
        FWaiting.pop_front();
        ++FRunning;
        // The resolve can take up to the neighbour timeout, so the lock is released for it;
        // meanwhile Ask, Take and the other workers can go on.
        lock.unlock();
        TFound found = Look(address);
        lock.lock();
        --FRunning;
        FFound.push_back(std::move(found));
        FChanged.notify_all();
    }
}

TNeighbourLookups::TFound TNeighbourLookups::Look(const THostAddress& address) {
    const TNeighbourLookup lookup = FResolve(address);
    const std::optional<TMacAddress>& mac = lookup.Mac;
    TFound found{address, {}, {}, lookup.Failure, lookup.Interface};
    if (mac) {
        // The MAC's octets are joined with the '-' separator, and the vendor is looked up from the
        // same MAC.
        found.Mac = FormatMAC(*mac, std::string_view(&kMacSeparator, 1));
        found.Vendor = FListings.Vendor(*mac);
    }
    return found;
}
