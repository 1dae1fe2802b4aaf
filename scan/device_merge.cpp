#include "scan/device_merge.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>

namespace {

// The groups of records as a forest: each record points towards the first of its device.
class TDeviceGroups {
  public:
    explicit TDeviceGroups(std::size_t count) : FParent(count) {
        std::iota(FParent.begin(), FParent.end(), std::size_t{0});
    }
    std::size_t First(std::size_t record) {
        while (FParent[record] != record) {
            record = FParent[record] = FParent[FParent[record]];
        }
        return record;
    }
    void Join(std::size_t a, std::size_t b) {
        const std::size_t first = std::min(First(a), First(b));
        FParent[First(a)] = first;
        FParent[First(b)] = first;
    }

  private:
    std::vector<std::size_t> FParent;
};

void Complete(TAgentRecord& device, const TAgentRecord& other) {
    const auto fill = [](std::string& field, const std::string& value) {
        if (field.empty()) {
            field = value;
        }
    };
    fill(device.Mac, other.Mac);
    fill(device.Vendor, other.Vendor);
    fill(device.Enterprise, other.Enterprise);
    fill(device.Community, other.Community);
    if (!device.Description) {
        device.Description = other.Description;
    }
    if (!device.EngineID) {
        device.EngineID = other.EngineID;
        device.EngineBoots = other.EngineBoots;
        device.EngineTime = other.EngineTime;
    }
    device.Versions.insert(other.Versions.begin(), other.Versions.end());
    device.Details.insert(other.Details.begin(), other.Details.end());
    device.Addresses.insert(other.Addresses.begin(), other.Addresses.end());
    device.ArpNeighbours.insert(other.ArpNeighbours.begin(), other.ArpNeighbours.end());
    for (const TLldpNeighbour& neighbour : other.Neighbours) {
        if (std::find(device.Neighbours.begin(), device.Neighbours.end(), neighbour) ==
            device.Neighbours.end()) {
            device.Neighbours.push_back(neighbour);
        }
    }
}

}  // namespace

std::vector<TAgentRecord> MergeDevices(const std::vector<TAgentRecord>& agents) {
    TDeviceGroups groups(agents.size());
    std::map<THostAddress, std::size_t> byAddress;
    std::map<std::string, std::size_t> byEngine;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        byAddress.emplace(agents[i].Address, i);
        if (agents[i].EngineID && !agents[i].EngineID->empty()) {
            if (const auto [at, added] = byEngine.emplace(*agents[i].EngineID, i); !added) {
                groups.Join(at->second, i);
            }
        }
    }
    for (std::size_t i = 0; i < agents.size(); ++i) {
        for (const THostAddress& own : agents[i].Addresses) {
            if (const auto found = byAddress.find(own); found != byAddress.end()) {
                groups.Join(found->second, i);
            }
        }
    }
    std::vector<TAgentRecord> devices;
    std::map<std::size_t, std::size_t> deviceOf;  // first record -> index in devices
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const auto [at, added] = deviceOf.emplace(groups.First(i), devices.size());
        if (added) {
            devices.push_back(agents[i]);
        } else {
            Complete(devices[at->second], agents[i]);
        }
        devices[at->second].Addresses.insert(agents[i].Address);
    }
    // Tables list neighbours in the order their agent learnt them: by port they read the same
    // from one run to the next.
    for (TAgentRecord& device : devices) {
        std::sort(device.Neighbours.begin(), device.Neighbours.end(),
                  [](const TLldpNeighbour& a, const TLldpNeighbour& b) {
                      return std::tie(a.LocalPort, a.Address, a.SystemName) <
                             std::tie(b.LocalPort, b.Address, b.SystemName);
                  });
    }
    return devices;
}
