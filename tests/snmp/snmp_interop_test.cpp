// Messages exchanged with an independent SNMP library: what it builds, the codec decodes to the
// same fields, and what the codec builds, it parses to the same fields. Nothing goes on the
// network: both sides only build and parse octets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "snmp/item_reader.h"
#include "snmp/pdu_types.h"
#include "snmp/snmp_info.h"
#include "tests/snmp/netsnmp_sandbox.h"
#include "tests/snmp/octets.h"

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

namespace {

// Lifts the inherited Buffer into public view and keeps the base constructors, so a test can load
// raw octets before DecodeTrap and read the octets EncodeTrap left behind.
class TTrapRecord : public TMySNMPInfo {
  public:
    using TMySNMPInfo::Buffer;
    using TMySNMPInfo::TMySNMPInfo;
};

using TPdu = std::unique_ptr<netsnmp_pdu, decltype(&snmp_free_pdu)>;

// Arcs of the object names used in bindings; OidText turns each into the dotted text the codec
// takes in MIBAdd and returns from GetValueOID, so both sides are compared as strings.
const std::vector<oid> kSysDescr{1, 3, 6, 1, 2, 1, 1, 1, 0};
const std::vector<oid> kSysName{1, 3, 6, 1, 2, 1, 1, 5, 0};
const std::vector<oid> kSysObjectId{1, 3, 6, 1, 2, 1, 1, 2, 0};
const std::vector<oid> kSysUpTime{1, 3, 6, 1, 2, 1, 1, 3, 0};
const std::vector<oid> kIfInOctets{1, 3, 6, 1, 2, 1, 2, 2, 1, 10, 1};
const std::vector<oid> kIfSpeed{1, 3, 6, 1, 2, 1, 2, 2, 1, 5, 1};
const std::vector<oid> kIpAdEntAddr{1, 3, 6, 1, 2, 1, 4, 20, 1, 1, 10, 0, 0, 1};
const std::vector<oid> kSysServices{1, 3, 6, 1, 2, 1, 1, 7, 0};
const std::vector<oid> kSysORDescr{1, 3, 6, 1, 2, 1, 1, 9, 1, 3, 1};
const std::vector<oid> kLoadFloat{1, 3, 6, 1, 4, 1, 2021, 10, 1, 6, 1};
const std::vector<oid> kEnterprise{1, 3, 6, 1, 4, 1, 8072, 3, 2, 10};

// The explicit length of 11 keeps the zero octet and the 0xFF that follow the 9 letters; built
// from the literal alone, the string would end at the zero octet.
const std::string kBinaryText = std::string("Linux box\0\xFF", 11);

// Joins the arcs with dots and no leading dot, e.g. {1, 3, 6} gives "1.3.6"; a count of zero gives
// an empty string.
std::string OidText(const oid* arcs, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ".") + std::to_string(arcs[i]);
    }
    return text;
}

std::string OidText(const std::vector<oid>& arcs) {
    return OidText(arcs.data(), arcs.size());
}

// Starts one sandbox for the whole suite and drops it after the last test; the static helpers only
// wrap the library's build and parse calls and keep nothing between tests.
class NetSnmpInterop : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        sandbox_ = std::make_unique<TNetSnmpSandbox>("ferlune-tests");
        ASSERT_TRUE(sandbox_->Started());
    }
    static void TearDownTestSuite() { sandbox_.reset(); }

    // The pointer owns the PDU and releases it through snmp_free_pdu, which also frees its
    // variable list, when it leaves scope.
    static TPdu NewPdu(int command) { return TPdu(snmp_pdu_create(command), &snmp_free_pdu); }

    static void AddVariable(netsnmp_pdu* pdu, const std::vector<oid>& name, u_char type,
                            const void* value, std::size_t size) {
        // A null result means the binding was not added; ASSERT here ends only this helper, so the
        // calling test goes on with the binding missing.
        ASSERT_NE(snmp_pdu_add_variable(pdu, name.data(), name.size(), type, value, size), nullptr);
    }

    // A version 1 message from the library's own encoder.
    static std::string Build(netsnmp_pdu* pdu, const std::string& community) {
        netsnmp_session session;
        snmp_sess_init(&session);
        // Session and PDU are both set to version 1, so the library writes the version field as 0,
        // as the codec's messages carry it.
        session.version = SNMP_VERSION_1;
        // session.community is a non-const pointer, so it points into a local copy that lives
        // until the build has finished.
        std::string communityOctets = community;
        session.community = reinterpret_cast<u_char*>(communityOctets.data());
        session.community_len = communityOctets.size();
        pdu->version = SNMP_VERSION_1;
        // A response carries the community of its own PDU, not the session's.
        std::free(pdu->community);
        // The PDU's community must come from malloc because snmp_free_pdu releases it; the octets
        // are copied without a terminating zero, their count carried by community_len.
        pdu->community = static_cast<u_char*>(std::malloc(community.size() + 1));
        std::copy(community.begin(), community.end(), pdu->community);
        pdu->community_len = community.size();

        // snmp_build gets the packet by address together with its size, so it can replace the
        // 256-octet buffer with a larger one and report the new size.
        std::size_t size = 256;
        auto* packet = static_cast<u_char*>(std::malloc(size));
        std::size_t used = 0;
        // used counts the octets written at the buffer's end, e.g. a 60-octet message in a
        // 256-octet buffer occupies offsets 196 to 255.
        const int status = snmp_build(&packet, &size, &used, &session, pdu);
        // The reverse encoder fills the packet from its end.
        std::string message(reinterpret_cast<const char*>(packet + size - used), used);
        std::free(packet);
        // The status is checked only after the copy and free, so the buffer is released on failure
        // too; EXPECT rather than ASSERT still returns what was built, so the test's comparisons
        // run and show it.
        EXPECT_EQ(status, 0) << snmp_api_errstring(session.s_snmp_errno);
        return message;
    }

    static TPdu Parse(const std::string& message) {
        netsnmp_session session;
        snmp_sess_init(&session);
        // calloc gives snmp_parse a PDU with every field zero, and since the memory comes from the
        // C allocator, snmp_free_pdu can release it with whatever the parse attached.
        TPdu pdu(static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu))), &snmp_free_pdu);
        // snmp_parse takes non-const octets, hence the vector copy; a failure is reported with the
        // library's error text and the message in hex, and the partly filled PDU is still
        // returned.
        std::vector<u_char> octets(message.begin(), message.end());
        EXPECT_EQ(snmp_parse(nullptr, &session, pdu.get(), octets.data(), octets.size()), 0)
            << snmp_api_errstring(session.s_snmp_errno) << " in " << Hex(message);
        return pdu;
    }

    static std::vector<netsnmp_variable_list*> Variables(const netsnmp_pdu& pdu) {
        std::vector<netsnmp_variable_list*> variables;
        // Follows next_variable from the head, so the vector keeps the encoded order; a PDU with
        // no bindings gives an empty vector.
        for (auto* v = pdu.variables; v != nullptr; v = v->next_variable) {
            variables.push_back(v);
        }
        return variables;
    }

    static std::string Community(const netsnmp_pdu& pdu) {
        // Built from pointer and length rather than a terminated string, so zero octets inside the
        // value survive.
        return {reinterpret_cast<const char*>(pdu.community), pdu.community_len};
    }

    static std::string StringValue(const netsnmp_variable_list& v) {
        return {reinterpret_cast<const char*>(v.val.string), v.val_len};
    }

  private:
    static inline std::unique_ptr<TNetSnmpSandbox> sandbox_;
};

TEST_F(NetSnmpInterop, TheDiscoveryRequestIsTheLibrarysOwnEncoding) {
    // The codec's GetRequest (tag 0xA0) with request id 0 and one empty octet-string value must
    // match the library's encoding of the same request octet for octet; the library then parses
    // the codec's octets back to those fields.
    TMySNMPInfo record("merlak", 161);
    record.Clear("merlak", "", 0);
    record.PDUType = 0xA0;
    record.MIBAdd(OidText(kSysDescr), "", kOctetStringTag);

    const TPdu request = NewPdu(SNMP_MSG_GET);
    request->reqid = 0;
    AddVariable(request.get(), kSysDescr, ASN_OCTET_STR, "", 0);
    EXPECT_EQ(Hex(record.EncodeBuf()), Hex(Build(request.get(), "merlak")));

    const TPdu parsed = Parse(record.EncodeBuf());
    EXPECT_EQ(parsed->version, SNMP_VERSION_1);
    EXPECT_EQ(Community(*parsed), "merlak");
    EXPECT_EQ(parsed->command, SNMP_MSG_GET);
    EXPECT_EQ(parsed->reqid, 0);
    const auto variables = Variables(*parsed);
    ASSERT_EQ(variables.size(), 1U);
    EXPECT_EQ(OidText(variables[0]->name, variables[0]->name_length), OidText(kSysDescr));
    EXPECT_EQ(variables[0]->type, ASN_OCTET_STR);
    EXPECT_EQ(variables[0]->val_len, 0U);
}

TEST_F(NetSnmpInterop, DecodesTheLibrarysGetRequest) {
    const TPdu request = NewPdu(SNMP_MSG_GET);
    request->reqid = 1234;
    // Bindings in a GetRequest carry NULL values; the codec must read each as empty text of type
    // kNullTag.
    AddVariable(request.get(), kSysDescr, ASN_NULL, nullptr, 0);
    AddVariable(request.get(), kSysName, ASN_NULL, nullptr, 0);

    TMySNMPInfo record("", 0);
    record.DecodeBuf(Build(request.get(), "public"));
    // The version field of an SNMPv1 message holds 0.
    EXPECT_EQ(record.Version, 0);
    EXPECT_EQ(record.Community(), "public");
    EXPECT_EQ(record.PDUType, 0xA0);
    EXPECT_EQ(record.ID, 1234);
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValueOID(0), OidText(kSysDescr));
    EXPECT_EQ(record.GetValueOID(1), OidText(kSysName));
    for (std::int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(record.GetValue(i), "");
        EXPECT_EQ(record.GetValueType(i), kNullTag);
    }
}

// One binding of each value type, as the library and as the codec hold it.
struct TBinding {
    std::vector<oid> name;
    // The library's ASN type code; the tests compare it directly with the codec's GetValueType and
    // pass it to MIBAdd, so both sides use the same codes.
    u_char type;
    std::string text;  // the codec's text for the value
};

// Values sit at edges: a negative integer, an octet string holding a zero octet and 0xFF, and a
// counter of 4000000000, above the largest signed 32-bit value; addresses and identifiers are
// dotted text, NULL is empty and Opaque stays raw octets.
const std::vector<TBinding> kAllTypes{
    {kSysServices, ASN_INTEGER, "-5"},
    {kSysDescr, ASN_OCTET_STR, kBinaryText},
    {kSysObjectId, ASN_OBJECT_ID, OidText(kEnterprise)},
    {kIpAdEntAddr, ASN_IPADDRESS, "192.168.1.10"},
    {kIfInOctets, ASN_COUNTER, "4000000000"},
    {kIfSpeed, ASN_GAUGE, "200"},
    {kSysUpTime, ASN_TIMETICKS, "123456"},
    {kSysORDescr, ASN_NULL, ""},
    {kLoadFloat, ASN_OPAQUE, Octets({0x01, 0x02, 0x80})},
};

// Picks the value by type, not from b.text, so these constants must agree with the text in
// kAllTypes; integer kinds go in as long or u_long with their sizes, and types the switch does not
// list (octet string, Opaque) send b.text's octets.
void AddLibraryValue(netsnmp_pdu* pdu, const TBinding& b) {
    const long integer = -5;
    const u_long counter = 4000000000UL;
    const u_long gauge = 200;
    const u_long ticks = 123456;
    const u_char address[] = {192, 168, 1, 10};
    const void* value = nullptr;
    std::size_t size = 0;
    switch (b.type) {
        case ASN_INTEGER:
            value = &integer;
            size = sizeof integer;
            break;
        case ASN_COUNTER:
            value = &counter;
            size = sizeof counter;
            break;
        case ASN_GAUGE:
            value = &gauge;
            size = sizeof gauge;
            break;
        case ASN_TIMETICKS:
            value = &ticks;
            size = sizeof ticks;
            break;
        case ASN_IPADDRESS:
            value = address;
            size = sizeof address;
            break;
        case ASN_OBJECT_ID:
            value = kEnterprise.data();
            size = kEnterprise.size() * sizeof(oid);
            break;
        case ASN_NULL:
            break;
        default:
            value = b.text.data();
            size = b.text.size();
            break;
    }
    ASSERT_NE(snmp_pdu_add_variable(pdu, b.name.data(), b.name.size(), b.type, value, size),
              nullptr);
}

// The library's parsed value, written as the codec writes it.
std::string LibraryValueText(const netsnmp_variable_list& v) {
    switch (v.type) {
        case ASN_INTEGER:
            return std::to_string(*v.val.integer);
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
            // Read through the long field and cast to u_long, so the counter's 4000000000 prints
            // unsigned, as the codec writes it.
            return std::to_string(static_cast<u_long>(*v.val.integer));
        case ASN_IPADDRESS:
            return std::to_string(v.val.string[0]) + "." + std::to_string(v.val.string[1]) + "." +
                   std::to_string(v.val.string[2]) + "." + std::to_string(v.val.string[3]);
        case ASN_OBJECT_ID:
            // val_len is in octets, so the arc count is val_len / sizeof(oid); e.g. with 8-octet
            // arcs, the 80 octets of kEnterprise give its 10 arcs.
            return OidText(v.val.objid, v.val_len / sizeof(oid));
        case ASN_NULL:
            return "";
        default:
            return {reinterpret_cast<const char*>(v.val.string), v.val_len};
    }
}

TEST_F(NetSnmpInterop, DecodesTheLibrarysGetResponseWithEveryValueType) {
    const TPdu response = NewPdu(SNMP_MSG_RESPONSE);
    response->reqid = 77;
    // Nonzero error status and index show that the codec reads these fields instead of leaving
    // them zero.
    response->errstat = 2;
    response->errindex = 3;
    for (const auto& b : kAllTypes) {
        AddLibraryValue(response.get(), b);
    }

    TMySNMPInfo record("", 0);
    record.DecodeBuf(Build(response.get(), "public"));
    EXPECT_EQ(record.Community(), "public");
    EXPECT_EQ(record.PDUType, 0xA2);
    EXPECT_EQ(record.ID, 77);
    EXPECT_EQ(record.ErrorStatus, 2);
    EXPECT_EQ(record.ErrorIndex, 3);
    ASSERT_EQ(record.ValueCount(), static_cast<std::int32_t>(kAllTypes.size()));
    for (std::int32_t i = 0; i < record.ValueCount(); ++i) {
        const auto& b = kAllTypes[static_cast<std::size_t>(i)];
        SCOPED_TRACE(OidText(b.name));
        EXPECT_EQ(record.GetValueOID(i), OidText(b.name));
        EXPECT_EQ(record.GetValueType(i), b.type);
        // Values are compared as hex, so the zero and 0xFF octets of kBinaryText show legibly when
        // they differ.
        EXPECT_EQ(Hex(record.GetValue(i)), Hex(b.text));
    }
}

TEST_F(NetSnmpInterop, TheLibraryParsesTheCodecsGetResponse) {
    TMySNMPInfo record("public", 161);
    record.PDUType = 0xA2;
    record.ID = 77;
    record.ErrorStatus = 2;
    record.ErrorIndex = 3;
    for (const auto& b : kAllTypes) {
        // The encoder reads unsigned values above 2147483647 in hexadecimal.
        const std::string text = b.type == ASN_COUNTER ? "$EE6B2800" : b.text;
        // $EE6B2800 is 4000000000, the counter's value in kAllTypes; the type goes in as the
        // library's own code.
        record.MIBAdd(OidText(b.name), text, b.type);
    }

    // The loop pairs the library's bindings with kAllTypes by position, so the codec must encode
    // them in the order MIBAdd received them.
    const TPdu parsed = Parse(record.EncodeBuf());
    EXPECT_EQ(parsed->version, SNMP_VERSION_1);
    EXPECT_EQ(Community(*parsed), "public");
    EXPECT_EQ(parsed->command, SNMP_MSG_RESPONSE);
    EXPECT_EQ(parsed->reqid, 77);
    EXPECT_EQ(parsed->errstat, 2);
    EXPECT_EQ(parsed->errindex, 3);
    const auto variables = Variables(*parsed);
    ASSERT_EQ(variables.size(), kAllTypes.size());
    for (std::size_t i = 0; i < variables.size(); ++i) {
        SCOPED_TRACE(OidText(kAllTypes[i].name));
        EXPECT_EQ(OidText(variables[i]->name, variables[i]->name_length),
                  OidText(kAllTypes[i].name));
        EXPECT_EQ(variables[i]->type, kAllTypes[i].type);
        EXPECT_EQ(Hex(LibraryValueText(*variables[i])), Hex(kAllTypes[i].text));
    }
}

TEST_F(NetSnmpInterop, DecodesTheLibrarysTrap) {
    const TPdu trap = NewPdu(SNMP_MSG_TRAP);
    // snmp_duplicate_objid returns a malloc'd copy that the PDU then owns and snmp_free_pdu
    // releases; agent_addr is a fixed array filled in place.
    trap->enterprise = snmp_duplicate_objid(kEnterprise.data(), kEnterprise.size());
    trap->enterprise_length = kEnterprise.size();
    const u_char agent[] = {192, 168, 1, 20};
    std::copy(std::begin(agent), std::end(agent), trap->agent_addr);
    // Generic trap 6 is enterpriseSpecific, the case in which the specific trap number 17 carries
    // meaning.
    trap->trap_type = 6;
    trap->specific_type = 17;
    trap->time = 4242;
    // Octet string first and integer second, so the codec's values 0 and 1 show that their order
    // is kept.
    AddLibraryValue(trap.get(), kAllTypes[1]);
    AddLibraryValue(trap.get(), kAllTypes[0]);

    TTrapRecord record("", 0);
    record.Buffer = Build(trap.get(), "public");
    EXPECT_TRUE(record.DecodeTrap());
    EXPECT_EQ(record.Community(), "public");
    EXPECT_EQ(record.PDUType, kTrapPdu);
    EXPECT_EQ(record.Enterprise, OidText(kEnterprise));
    EXPECT_EQ(record.Host, "192.168.1.20");
    EXPECT_EQ(record.GenTrap, 6);
    EXPECT_EQ(record.SpecTrap, 17);
    EXPECT_EQ(record.TimeTicks, 4242);
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValue(0), kBinaryText);
    EXPECT_EQ(record.GetValue(1), "-5");
    EXPECT_EQ(record.GetValueType(1), kIntegerTag);
}

TEST_F(NetSnmpInterop, TheLibraryParsesTheCodecsTrap) {
    TTrapRecord record("public", 162);
    record.PDUType = kTrapPdu;
    record.Enterprise = OidText(kEnterprise);
    record.Host = "192.168.1.20";
    record.GenTrap = 6;
    record.SpecTrap = 17;
    record.TimeTicks = 4242;
    record.MIBAdd(OidText(kSysName), "host1", kOctetStringTag);
    record.MIBAdd(OidText(kSysUpTime), "200", kTimeTicksTag);
    ASSERT_TRUE(record.EncodeTrap());

    const TPdu parsed = Parse(record.Buffer);
    EXPECT_EQ(parsed->version, SNMP_VERSION_1);
    EXPECT_EQ(Community(*parsed), "public");
    EXPECT_EQ(parsed->command, SNMP_MSG_TRAP);
    EXPECT_EQ(OidText(parsed->enterprise, parsed->enterprise_length), OidText(kEnterprise));
    // The agent address is compared as its four octets: C0 A8 01 14 is 192.168.1.20.
    EXPECT_EQ(Hex({reinterpret_cast<const char*>(parsed->agent_addr), 4}), "C0 A8 01 14");
    EXPECT_EQ(parsed->trap_type, 6);
    EXPECT_EQ(parsed->specific_type, 17);
    EXPECT_EQ(parsed->time, 4242U);
    const auto variables = Variables(*parsed);
    ASSERT_EQ(variables.size(), 2U);
    EXPECT_EQ(variables[0]->type, ASN_OCTET_STR);
    EXPECT_EQ(StringValue(*variables[0]), "host1");
    EXPECT_EQ(variables[1]->type, ASN_TIMETICKS);
    EXPECT_EQ(LibraryValueText(*variables[1]), "200");
}

}  // namespace
