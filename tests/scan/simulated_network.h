#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scan/datagram_port.h"
#include "scan/scan_clock.h"
#include "tests/agents/stand_in_agent.h"

// A network of stand-in agents on a clock of its own, for the scan loop's logic without sockets,
// root or waiting: a request reaches its agent, of either family, at once (an IPv4 broadcast, to
// 255.255.255.255 or an address ending in .255, reaches every agent), each agent answers a
// GetRequest for sysDescr or for its objects, and GetNext and GetBulk over its objects, in its
// community after its delay, and waiting for datagrams moves the clock rather than waiting.
class TSimulatedNetwork : public TScanClock, public TDatagramPort {
  public:
    using TObjects = TStandInObjects;
    using TAgent = TStandInAgent;
    struct TSent {
        std::chrono::milliseconds At;  // from the start of the simulation
        THostAddress Address;
    };

    void AddAgent(const THostAddress& address, TAgent agent) {
        FAgents[address] = std::move(agent);
    }
    // An agent at an IPv4 address.
    void AddAgent(std::uint32_t address, TAgent agent) {
        AddAgent(THostAddress::Ipv4(address), std::move(agent));
    }
    // A datagram from `from` that nobody asked for, `after` from now.
    void Inject(const THostAddress& from, std::string octets, std::chrono::milliseconds after);

    TTime Now() const override { return FNow; }
    void Send(std::size_t binding, const THostAddress& address, const std::string& octets) override;
    std::vector<TDatagram> Receive(std::chrono::milliseconds wait) override;

    // Since the start of the simulation.
    std::chrono::milliseconds Elapsed() const;
    const std::vector<TSent>& Sent() const { return FSent; }

  private:
    void Answer(const THostAddress& address, const TAgent& agent, const std::string& request);

    static constexpr TTime kStart = TTime() + std::chrono::hours(1);
    TTime FNow = kStart;
    std::map<THostAddress, TAgent> FAgents;
    std::multimap<TTime, TDatagram> FInFlight;  // by arrival
    std::vector<TSent> FSent;
};
