/*
 * Tests TMySNMPInfo's record keeping: construction, Clear, community assignment, and the parallel
 * lists MIBOID (names) and MIBValue (values). MIBAdd, MIBGet, MIBDelete and EncodeBuf pad the
 * value list up to the name list's length. The indexed getters check bounds without padding and
 * raise EListError, an std::out_of_range whose message carries the bad index. Changing the
 * community resets the message fields and bindings but keeps host, port and trap fields. Clear
 * also keeps the trap fields and Buffer, but sets community, host and port.
 */
#include "snmp/snmp_info.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "snmp/item_reader.h"
#include "snmp/list_error.h"

namespace {

// Buffer is protected; tests reach it the way a derived class would.
class TTestRecord : public TMySNMPInfo {
  public:
    using TMySNMPInfo::Buffer;
    using TMySNMPInfo::TMySNMPInfo;
};

// Asserts the exception's type and message together.
#define EXPECT_LIST_ERROR(statement, index)                                               \
    try {                                                                                 \
        statement;                                                                        \
        ADD_FAILURE() << "no EListError from " #statement;                                \
    } catch (const EListError& e) {                                                       \
        EXPECT_STREQ(e.what(), "Index de liste hors limites (" #index ")") << #statement; \
    }

// Every header and trap field gets a nonzero value and there is one binding, so each test can see
// exactly which fields Clear or SetCommunity zero.
void FillMessageFields(TMySNMPInfo& record) {
    record.Version = 1;
    record.PDUType = 0xA2;
    record.ID = 7;
    record.ErrorStatus = 2;
    record.ErrorIndex = 1;
    record.Enterprise = "1.3.6.1.4.1.9";
    record.GenTrap = 6;
    record.SpecTrap = 5;
    record.TimeTicks = 4;
    record.MIBAdd("1.3.6.1.2.1.1.5.0", "agent", kOctetStringTag);
}

TEST(TMySNMPInfo, StartsEmptyWithTheCommunityAndThePortsLow16Bits) {
    const TMySNMPInfo record("merlak", 161);
    EXPECT_EQ(record.Community(), "merlak");
    EXPECT_EQ(record.Port, 161);
    EXPECT_EQ(record.Host, "");
    EXPECT_EQ(record.Enterprise, "");
    EXPECT_EQ(record.Version, 0);
    EXPECT_EQ(record.PDUType, 0);
    EXPECT_EQ(record.ID, 0);
    EXPECT_EQ(record.ErrorStatus, 0);
    EXPECT_EQ(record.ErrorIndex, 0);
    EXPECT_EQ(record.GenTrap, 0);
    EXPECT_EQ(record.SpecTrap, 0);
    EXPECT_EQ(record.TimeTicks, 0);
    EXPECT_TRUE(record.MIBOID.empty());
    EXPECT_EQ(record.ValueCount(), 0);

    // Only the low 16 bits of the port are kept: 70000 - 65536 = 4464, and -1 becomes 65535.
    EXPECT_EQ(TMySNMPInfo("", 70000).Port, 4464);
    EXPECT_EQ(TMySNMPInfo("", -1).Port, 65535);
}

TEST(TMySNMPInfo, ClearResetsTheMessageButKeepsTheTrapFields) {
    TTestRecord record("old", 1);
    FillMessageFields(record);
    record.Buffer = "trap";

    // The port 65536 + 162 keeps its low 16 bits, 162.
    record.Clear("public", "10.0.0.1", 65536 + 162);

    EXPECT_EQ(record.Community(), "public");
    EXPECT_EQ(record.Host, "10.0.0.1");
    EXPECT_EQ(record.Port, 162);
    EXPECT_EQ(record.Version, 0);
    EXPECT_EQ(record.PDUType, 0);
    EXPECT_EQ(record.ID, 0);
    EXPECT_EQ(record.ErrorStatus, 0);
    EXPECT_EQ(record.ErrorIndex, 0);
    EXPECT_TRUE(record.MIBOID.empty());
    EXPECT_TRUE(record.MIBValue.empty());
    EXPECT_EQ(record.Enterprise, "1.3.6.1.4.1.9");
    EXPECT_EQ(record.GenTrap, 6);
    EXPECT_EQ(record.SpecTrap, 5);
    EXPECT_EQ(record.TimeTicks, 4);
    EXPECT_EQ(record.Buffer, "trap");
}

TEST(TMySNMPInfo, AssigningTheSameCommunityKeepsTheMessage) {
    TMySNMPInfo record("merlak", 161);
    FillMessageFields(record);
    // The same text makes no change: the binding, ID and version all stay.
    record.SetCommunity("merlak");
    EXPECT_EQ(record.ValueCount(), 1);
    EXPECT_EQ(record.ID, 7);
    EXPECT_EQ(record.Version, 1);
}

TEST(TMySNMPInfo, AssigningAnotherCommunityResetsTheMessageButKeepsHostAndPort) {
    TMySNMPInfo record("merlak", 161);
    record.Host = "192.168.1.10";
    FillMessageFields(record);
    // Letter case counts.
    record.SetCommunity("Merlak");
    EXPECT_EQ(record.Community(), "Merlak");
    // Host, Port and the trap field TimeTicks survive the change of community, while the bindings
    // and message header fields are reset.
    EXPECT_EQ(record.Host, "192.168.1.10");
    EXPECT_EQ(record.Port, 161);
    EXPECT_TRUE(record.MIBOID.empty());
    EXPECT_TRUE(record.MIBValue.empty());
    EXPECT_EQ(record.Version, 0);
    EXPECT_EQ(record.PDUType, 0);
    EXPECT_EQ(record.ID, 0);
    EXPECT_EQ(record.ErrorStatus, 0);
    EXPECT_EQ(record.ErrorIndex, 0);
    EXPECT_EQ(record.TimeTicks, 4);
}

TEST(TMySNMPInfo, MIBAddPadsAndReplacesAValueAlreadyAtTheNewIndex) {
    TMySNMPInfo record("", 0);
    // The name pushed directly has no value, so MIBAdd first pads an empty, type-0 value for it,
    // then adds its own at index 1.
    record.MIBOID.push_back("1.3.6.1.2.1.1.4.0");
    record.MIBAdd("1.3.6.1.2.1.1.5.0", "name", kOctetStringTag);
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValue(0), "");
    EXPECT_EQ(record.MIBValue[0].TypeCode, 0);
    EXPECT_EQ(record.GetValue(1), "name");

    // A surplus value now sits at index 2. The next MIBAdd puts its value there, replacing the
    // surplus one rather than appending after it, so the count stays 3.
    record.MIBValue.push_back({"surplus", kGaugeTag, {}});
    record.MIBAdd("1.3.6.1.2.1.1.6.0", "42", kIntegerTag);
    ASSERT_EQ(record.ValueCount(), 3);
    EXPECT_EQ(record.GetValueOID(2), "1.3.6.1.2.1.1.6.0");
    EXPECT_EQ(record.GetValue(2), "42");
    EXPECT_EQ(record.GetValueType(2), kIntegerTag);
}

TEST(TMySNMPInfo, ValueTypeZeroReadsAsOctetString) {
    TMySNMPInfo record("", 0);
    // The type code 0 is stored as given and only reported as OCTET STRING by GetValueType.
    record.MIBAdd("1.3.6.1", "x", 0);
    EXPECT_EQ(record.GetValueType(0), kOctetStringTag);
    EXPECT_EQ(record.MIBValue[0].TypeCode, 0);
}

TEST(TMySNMPInfo, MIBGetIgnoresLetterCaseAndGivesEmptyTextForUnknownNames) {
    TMySNMPInfo record("", 0);
    record.MIBAdd("1.3.6.1.x.A", "first", kOctetStringTag);
    record.MIBAdd("1.3.6.1.X.a", "second", kOctetStringTag);
    record.MIBOID.push_back("1.3.6.1.9");
    // Names match without regard to letter case and the first match wins, so the lookup finds the
    // value added first.
    EXPECT_EQ(record.MIBGet("1.3.6.1.X.a"), "first");
    EXPECT_EQ(record.MIBGet("1.3.6.1.2"), "");
    // MIBGet pads before it looks, so a name without a value gives the empty text.
    EXPECT_EQ(record.MIBGet("1.3.6.1.9"), "");
    EXPECT_EQ(record.ValueCount(), 3);
}

// MIBDelete removes the entry at one index from both lists, and the later entries move down by
// one.
TEST(TMySNMPInfo, MIBDeleteRemovesTheNameAndItsValue) {
    TMySNMPInfo record("", 0);
    record.MIBAdd("1.1", "a", kOctetStringTag);
    record.MIBAdd("1.2", "b", kIntegerTag);
    record.MIBAdd("1.3", "c", kOctetStringTag);
    record.MIBDelete(1);
    EXPECT_EQ(record.MIBOID, (std::vector<std::string>{"1.1", "1.3"}));
    ASSERT_EQ(record.ValueCount(), 2);
    EXPECT_EQ(record.GetValue(1), "c");
}

TEST(TMySNMPInfo, IndexesOutsideTheListsRaiseTheListError) {
    TMySNMPInfo record("", 0);
    record.MIBAdd("1.1", "a", kOctetStringTag);
    // There are now two names but one value, so the getters' bounds follow MIBValue, not MIBOID.
    record.MIBOID.push_back("1.2");

    EXPECT_LIST_ERROR(record.GetValue(1), 1);
    EXPECT_LIST_ERROR(record.GetValue(-1), -1);
    EXPECT_LIST_ERROR(record.GetValueType(1), 1);
    EXPECT_LIST_ERROR(record.GetValueOID(2), 2);
    // The message spells the index in full decimal with its sign, even at the 32-bit minimum.
    EXPECT_LIST_ERROR(record.GetValueOID(-2147483648), -2147483648);
    // The getters do not pad.
    EXPECT_EQ(record.ValueCount(), 1);

    // MIBDelete tests against MIBOID, after padding; nothing else changes.
    EXPECT_LIST_ERROR(record.MIBDelete(2), 2);
    // The failed delete still left the padding from the check: two names and now two values.
    EXPECT_EQ(record.MIBOID.size(), 2U);
    EXPECT_EQ(record.ValueCount(), 2);
    EXPECT_LIST_ERROR(record.MIBDelete(-1), -1);

    // It is an out_of_range for callers that catch the standard family.
    EXPECT_THROW(record.GetValue(5), std::out_of_range);
}

}  // namespace
