/*
 * Tests TEnterpriseRegistry, which names enterprise numbers from a listing of number and name per
 * line. It also tests EnterpriseOfObjectId, which takes the arc after 1.3.6.1.4.1 in an object ID.
 * The fixture gives each test a folder named after it, writes the listing there and removes the
 * folder afterwards.
 */
#include "discovery/enterprise_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A listing written by the test, in a folder of its own.
class EnterpriseListingFile : public testing::Test {
  protected:
    void SetUp() override {
        FFolder = std::filesystem::temp_directory_path() /
                  (std::string("ferlune-enterprises-") +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(FFolder);
    }
    void TearDown() override { std::filesystem::remove_all(FFolder); }

    std::filesystem::path Write(const std::string& text) const {
        const std::filesystem::path file = FFolder / "enterprises.tsv";
        // The temporary stream is flushed and closed at the end of this statement, before the
        // registry opens the file.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    std::filesystem::path FFolder;
};

}  // namespace

// Expected rules follow from the checks below. Comment and blank lines name nothing, and a name
// loses its trailing "# ..." note, spaces and CR. The first entry for a number wins, so 8072 stays
// net-snmp. Numbers beyond 32 bits, lines without a name, and "12x" name nothing.
TEST_F(EnterpriseListingFile, NamesEachNumberOfTheListing) {
    TEnterpriseRegistry registry(
        Write("#\n"
              "# (last updated 2024-08-23)\n"
              "\n"
              "0\tReserved\n"
              "9\tciscoSystems\n"
              "3592\tDrägerwerk AG & Co. KGaA\t# formerly 'Draeger'\n"
              "8072   net-snmp  \r\n"
              "8072\tsecond entry\n"
              "4294967295\tlast\n"
              "4294967296\ttoo large\n"
              "77\n"
              "78\t\n"
              "x9\tnot a number\n"
              "12x\tglued\n"));
    EXPECT_EQ(registry.Name(9), "ciscoSystems");
    EXPECT_EQ(registry.Name(3592), "Drägerwerk AG & Co. KGaA");
    EXPECT_EQ(registry.Name(8072), "net-snmp");
    EXPECT_EQ(registry.Name(4294967295U), "last");
    EXPECT_EQ(registry.Name(0), "Reserved");
    for (const std::uint32_t unnamed : {1U, 77U, 78U, 12U}) {
        EXPECT_EQ(registry.Name(unnamed), "") << unnamed;
    }
}

TEST_F(EnterpriseListingFile, AMissingListingNamesNothing) {
    // A listing that cannot be read throws nothing and every number gets an empty name.
    TEnterpriseRegistry registry(std::filesystem::path("/nonexistent/enterprises.tsv"));
    EXPECT_EQ(registry.Name(9), "");
}

// The system's listing, where the machine has it (Debian's libwireshark-data).
TEST(EnterpriseRegistry, TheSystemsListingNamesWellKnownMakers) {
    // The default listing path depends on the machine, so the test is skipped where it is absent.
    if (!std::filesystem::exists(EnterpriseListing())) {
        GTEST_SKIP() << EnterpriseListing() << " is missing";
    }
    TEnterpriseRegistry registry;
    EXPECT_EQ(registry.Name(9), "ciscoSystems");
    EXPECT_EQ(registry.Name(8072), "net-snmp");
}

TEST(EnterpriseOfObjectId, TheArcAfterTheEnterprisesNode) {
    // The arc right after 1.3.6.1.4.1 is the result. A missing arc, another branch, an empty text
    // or a non-numeric arc give no value.
    EXPECT_EQ(EnterpriseOfObjectId("1.3.6.1.4.1.8072.3.2.10"), 8072U);
    EXPECT_EQ(EnterpriseOfObjectId("1.3.6.1.4.1.9"), 9U);
    for (const char* other : {"1.3.6.1.4.1", "1.3.6.1.2.1.1", "", "1.3.6.1.4.1.x"}) {
        EXPECT_FALSE(EnterpriseOfObjectId(other).has_value()) << other;
    }
}
