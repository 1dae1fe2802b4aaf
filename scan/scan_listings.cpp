/*
 * Names the makers of found agents; vendor lookups hold a lock because the MAC lookup threads call
 * them concurrently.
 */
#include "scan/scan_listings.h"

std::string TScanListings::Vendor(const TMacAddress& mac) {
    std::lock_guard<std::mutex> lock(FVendorsLock);
    return FVendors.Vendor(mac);
}

void TScanListings::LoadEnterprises() {
    FEnterprises.Load();
}

std::string TScanListings::Enterprise(std::uint32_t number) {
    return FEnterprises.Name(number);
}
