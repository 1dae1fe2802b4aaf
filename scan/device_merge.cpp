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

// An IPv6 record and another with the same MAC on the same link are one host's: a host of both
// families, or one heard on its link-local and its global address. Records of IPv4 alone are
// kept apart, since one host may answer for several (proxy ARP, a host of many addresses).
void JoinByLinkAddress(const std::vector<TAgentRecord>& agents, TDeviceGroups& groups) {
    std::map<std::pair<std::string, std::uint32_t>, std::size_t> byMac;  // an IPv6 record's
    for (std::size_t i = 0; i < agents.size(); ++i) {
        if (!agents[i].Mac.empty() && agents[i].MacLink != 0 && !agents[i].Address.IsIpv4()) {
            byMac.emplace(std::pair(agents[i].Mac, agents[i].MacLink), i);
        }
    }
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const auto found = byMac.find(std::pair(agents[i].Mac, agents[i].MacLink));
        if (found != byMac.end()) {
            groups.Join(found->second, i);
        }
    }
}

// The record that leads each device, by the device's first record: its first IPv4 record, else
// its first.
std::map<std::size_t, std::size_t> Leads(const std::vector<TAgentRecord>& agents,
                                         TDeviceGroups& groups) {
    std::map<std::size_t, std::size_t> leads;
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const auto [at, added] = leads.emplace(groups.First(i), i);
        if (!added && !agents[at->second].Address.IsIpv4() && agents[i].Address.IsIpv4()) {
            at->second = i;
        }
    }
    return leads;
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
    JoinByLinkAddress(agents, groups);
    const std::map<std::size_t, std::size_t> leads = Leads(agents, groups);
    std::vector<TAgentRecord> devices;
    std::map<std::size_t, std::size_t> deviceOf;  // first record -> index in devices
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const std::size_t first = groups.First(i);
        const std::size_t lead = leads.at(first);
        const auto [at, added] = deviceOf.emplace(first, devices.size());
        if (added) {
            devices.push_back(agents[lead]);
        }
        if (i != lead) {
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
