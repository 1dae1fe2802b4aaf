#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scan/datagram_port.h"
#include "scan/scan_clock.h"
#include "snmp/oid_order.h"
#include "snmp/snmp_info.h"

// A network of stand-in agents on a clock of its own, for the scan loop's logic without sockets,
// root or waiting: a request reaches its agent at once (a broadcast, to 255.255.255.255 or an
// address ending in .255, reaches every agent), each agent answers a GetRequest for sysDescr or
// for its objects, and GetNext and GetBulk over its objects, in its community after its delay, and
// waiting for datagrams moves the clock rather than waiting.
class TSimulatedNetwork : public TScanClock, public TDatagramPort {
  public:
    struct TOidOrder {
        bool operator()(const std::string& a, const std::string& b) const {
            return CompareOids(a, b) < 0;
        }
    };
    using TObjects = std::map<std::string, TMIBValue, TOidOrder>;
    struct TAgent {
        std::string Description;
        std::chrono::milliseconds Delay{1};
        std::string Community = "merlak";
        TObjects Objects{};  // what GetNext and GetBulk walk
        bool Loops = false;  // answers a GetNext or GetBulk with the identifier it was asked
    };
    struct TSent {
        std::chrono::milliseconds At;  // from the start of the simulation
        std::uint32_t Address;
    };

    void AddAgent(std::uint32_t address, TAgent agent) { FAgents[address] = std::move(agent); }
    // A datagram from `from` that nobody asked for, `after` from now.
    void Inject(std::uint32_t from, std::string octets, std::chrono::milliseconds after);

    TTime Now() const override { return FNow; }
    void Send(std::size_t binding, std::uint32_t address, const std::string& octets) override;
    std::vector<TDatagram> Receive(std::chrono::milliseconds wait) override;

    // Since the start of the simulation.
    std::chrono::milliseconds Elapsed() const;
    const std::vector<TSent>& Sent() const { return FSent; }

  private:
    void Answer(std::uint32_t address, const TAgent& agent, const std::string& request);
    static void AddObjects(const TAgent& agent, const TMySNMPInfo& asked, TMySNMPInfo& answer);
    static void AddNext(const TAgent& agent, TMySNMPInfo& asked, const std::string& after,
                        TMySNMPInfo& answer);

    static constexpr TTime kStart = TTime() + std::chrono::hours(1);
    TTime FNow = kStart;
    std::map<std::uint32_t, TAgent> FAgents;
    std::multimap<TTime, TDatagram> FInFlight;  // by arrival
    std::vector<TSent> FSent;
};

// A version 1 GetResponse to request-id `requestID` carrying sysDescr `description`.
std::string SysDescrAnswer(const std::string& community, std::int32_t version,
                           std::int32_t requestID, const std::string& description);
