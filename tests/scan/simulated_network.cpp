#include "tests/scan/simulated_network.h"

#include "snmp/ip_address.h"

namespace {

constexpr std::uint32_t kHostPart = 0xFF;

bool IsBroadcast(std::uint32_t address) {
    return address == kLimitedBroadcast || (address & kHostPart) == kHostPart;
}

}  // namespace

void TSimulatedNetwork::Inject(std::uint32_t from, std::string octets,
                               std::chrono::milliseconds after) {
    FInFlight.emplace(FNow + after, TDatagram{THostAddress::Ipv4(from), std::move(octets)});
}

void TSimulatedNetwork::Send(std::size_t, const THostAddress& to, const std::string& octets) {
    const std::uint32_t address = to.Ipv4Value();
    FSent.push_back({Elapsed(), address});
    if (IsBroadcast(address)) {
        for (const auto& [agentAddress, agent] : FAgents) {
            Answer(agentAddress, agent, octets);
        }
    } else if (const auto agent = FAgents.find(address); agent != FAgents.end()) {
        Answer(address, agent->second, octets);
    }
}

void TSimulatedNetwork::Answer(std::uint32_t address, const TAgent& agent,
                               const std::string& request) {
    if (std::optional<std::string> answer = StandInAnswer(agent, request)) {
        Inject(address, std::move(*answer), agent.Delay);
    }
}

std::vector<TDatagramPort::TDatagram> TSimulatedNetwork::Receive(std::chrono::milliseconds wait) {
    if (FInFlight.empty() || FInFlight.begin()->first > FNow + wait) {
        FNow += wait;
        return {};
    }
    FNow = std::max(FNow, FInFlight.begin()->first);
    std::vector<TDatagram> arrived;
    while (!FInFlight.empty() && FInFlight.begin()->first <= FNow) {
        arrived.push_back(std::move(FInFlight.begin()->second));
        FInFlight.erase(FInFlight.begin());
    }
    return arrived;
}

std::chrono::milliseconds TSimulatedNetwork::Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(FNow - kStart);
}
