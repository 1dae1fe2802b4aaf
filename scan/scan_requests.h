#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The requests a scan sends, and the objects the details ask for.

enum class TProbeKind { SysDescr, Engine, Details };

struct TScanRequest {
    TProbeKind Kind = TProbeKind::SysDescr;
    std::uint32_t Address = 0;  // host byte order
    bool Broadcast = false;
    std::size_t Binding = 0;  // the socket it leaves from
    std::string Community;
    std::int32_t Version = 0;       // wire value of the community's version
    std::int32_t Id = 0;            // request-id of details, msgID of an engine probe; 0 otherwise
    std::vector<std::string> Oids;  // details still asked
    std::string Octets;

    int Attempts = 0;
    std::chrono::steady_clock::time_point LastSent;
    bool Answered = false;               // by its own address
    std::set<std::uint32_t> AnsweredBy;  // a broadcast's agents
};

// The objects that details ask for, in request order, with their JSON field names.
struct TDetailObject {
    const char* Oid;
    const char* Field;
};
inline constexpr TDetailObject kDetailObjects[] = {
    {"1.3.6.1.2.1.1.2.0", "sys_object_id"}, {"1.3.6.1.2.1.1.3.0", "sys_up_time"},
    {"1.3.6.1.2.1.1.4.0", "sys_contact"},   {"1.3.6.1.2.1.1.5.0", "sys_name"},
    {"1.3.6.1.2.1.1.6.0", "sys_location"},
};
// The field name of a details object; null for any other.
const char* DetailField(const std::string& oid);

TScanRequest SysDescrRequest(std::uint32_t address, bool broadcast, std::size_t binding,
                             const std::string& community, std::int32_t version);
TScanRequest EngineRequest(std::uint32_t address, bool broadcast, std::size_t binding,
                           std::int32_t msgID);
TScanRequest DetailsRequest(std::uint32_t address, const std::string& community,
                            std::int32_t version, std::int32_t requestID,
                            std::vector<std::string> oids);

// "sysDescr v1 merlak", "engine discovery v3", "details v2c public".
std::string DescribeRequest(const TScanRequest& request);

std::string AddressText(std::uint32_t address);
