#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "discovery/enterprise_registry.h"
#include "discovery/neighbour_table.h"
#include "discovery/vendor_registry.h"

// The listings that name the makers of the agents found: the IEEE registries of MAC vendors and
// the enterprise numbers. Each is read once, on first use, and then serves every scan of the
// run: a watch reads them once, not at each round.
class TScanListings {
  public:
    // The vendor of `mac`; the MAC lookups' worker threads call it at once.
    std::string Vendor(const TMacAddress& mac);
    // Reads the enterprise numbers if they are not yet.
    void LoadEnterprises();
    // The name of an enterprise number, or the empty text; from the scan loop only.
    std::string Enterprise(std::uint32_t number);

  private:
    std::mutex FVendorsLock;  // the registry reads its listings on first use
    TVendorRegistry FVendors;
    TEnterpriseRegistry FEnterprises;
};
