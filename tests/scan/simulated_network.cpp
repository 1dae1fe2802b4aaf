/*
 * Simulates a network on a virtual clock. Send records each datagram and lets the addressed agent,
 * or every agent for a broadcast, queue an answer to arrive after that agent's delay. Receive
 * moves the clock forward and returns what has arrived by then. No real time passes, so a scan's
 * timing can be checked through Elapsed.
 */
#include "tests/scan/simulated_network.h"

#include "snmp/ip_address.h"

namespace {

constexpr std::uint32_t kHostPart = 0xFF;

// Takes the limited broadcast, or any IPv4 address whose last octet is all ones, as a broadcast.
bool IsBroadcast(const THostAddress& address) {
    const std::uint32_t value = address.Ipv4Value();
    return address.IsIpv4() && (value == kLimitedBroadcast || (value & kHostPart) == kHostPart);
}

}  // namespace

void TSimulatedNetwork::Inject(const THostAddress& from, std::string octets,
                               std::chrono::milliseconds after) {
    FInFlight.emplace(FNow + after, TDatagram{from, std::move(octets)});
}

void TSimulatedNetwork::Send(std::size_t, const THostAddress& to, const std::string& octets) {
    FSent.push_back({Elapsed(), to});
    if (IsBroadcast(to)) {
        for (const auto& [agentAddress, agent] : FAgents) {
            Answer(agentAddress, agent, octets);
        }
    } else if (const auto agent = FAgents.find(to); agent != FAgents.end()) {
        Answer(to, agent->second, octets);
    }
}

void TSimulatedNetwork::Answer(const THostAddress& address, const TAgent& agent,
                               const std::string& request) {
    if (std::optional<std::string> answer = StandInAnswer(agent, request)) {
        Inject(address, std::move(*answer), agent.Delay);
    }
}

std::vector<TDatagramPort::TDatagram> TSimulatedNetwork::Receive(std::chrono::milliseconds wait) {
    // When nothing is due within the wait, the whole wait passes. Otherwise the clock moves only
    // as far as the first arrival.
    if (FInFlight.empty() || FInFlight.begin()->first > FNow + wait) {
        FNow += wait;
        return {};
    }
    // Everything due by that moment arrives together, earliest first.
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
