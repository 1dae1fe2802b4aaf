#include "discovery/vendor_registry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace {

const std::filesystem::path kFixtures = FERLUNE_DISCOVERY_DATA_DIR "/registries";

// A folder of its own under the system's temporary folder, removed with the object.
class TScratchFolder {
  public:
    TScratchFolder() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / ("ferlune-vendors-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                FPath = candidate;
            }
        }
    }
    ~TScratchFolder() {
        if (!FPath.empty()) {
            std::filesystem::remove_all(FPath);
        }
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return FPath; }

  private:
    std::filesystem::path FPath;
};

TEST(VendorRegistry, LongestPrefixFirst) {
    const struct {
        TMacAddress mac;
        const char* vendor;
    } cases[] = {
        // 0A:1B:2C is listed with 24 bits, 0A:1B:2C:5 with 28.
        {{0x0A, 0x1B, 0x2C, 0x00, 0x00, 0x00}, "Comma Works, Inc"},
        {{0x0A, 0x1B, 0x2C, 0x4F, 0xFF, 0xFF}, "Comma Works, Inc"},
        {{0x0A, 0x1B, 0x2C, 0x50, 0x00, 0x00}, "Medium Inside Comma Works"},
        {{0x0A, 0x1B, 0x2C, 0x5F, 0xFF, 0xFF}, "Medium Inside Comma Works"},
        // 70:B3:D5 with 24 bits, 70:B3:D5:1 with 28, 70:B3:D5:12:3 and 70:B3:D5:1F:F with 36.
        {{0x70, 0xB3, 0xD5, 0x12, 0x34, 0x56}, "Small Block Sensors"},
        {{0x70, 0xB3, 0xD5, 0x1F, 0xF0, 0x00}, "Small, Quoted"},
        {{0x70, 0xB3, 0xD5, 0x12, 0x40, 0x00}, "Medium Block Devices"},
        {{0x70, 0xB3, 0xD5, 0x1F, 0xE0, 0x00}, "Medium Block Devices"},
        {{0x70, 0xB3, 0xD5, 0x20, 0x00, 0x00}, "Block Registry"},
        {{0x70, 0xB3, 0xD4, 0x12, 0x34, 0x56}, ""},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, ""},
    };
    TVendorRegistry registry(kFixtures);
    for (const auto& c : cases) {
        EXPECT_EQ(registry.Vendor(c.mac), c.vendor) << static_cast<int>(c.mac[3]);
    }
}

TEST(VendorRegistry, ReadsEntriesAsTheListingWritesThem) {
    const struct {
        std::uint8_t third;
        const char* vendor;
    } cases[] = {
        {0x2D, "The \"Quoted\" Company"},      // doubled quotes
        {0x2E, "After The Long Address"},      // after an address of two lines
        {0x2F, "Lower Case Digits"},           // assignment in lower case
        {0x32, "Padded Name"},                 // spaces and a tab around the name
        {0x33, "Ünïcodé Straße GmbH"},         // UTF-8, as it stands
        {0x34, "Last Line Without Line End"},  // no line end after the last line
        {0x30, ""},                            // no name field
        {0x31, ""},                            // a blank name
    };
    TVendorRegistry registry(kFixtures);
    for (const auto& c : cases) {
        EXPECT_EQ(registry.Vendor({0x0A, 0x1B, c.third, 0x01, 0x02, 0x03}), c.vendor)
            << static_cast<int>(c.third);
    }
}

// The listings are read on the first lookup, not before: files that appear after the registry
// was made still count.
TEST(VendorRegistry, ReadsTheListingsOnTheFirstLookup) {
    TScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    TVendorRegistry registry(folder.Path());
    std::filesystem::copy(kFixtures, folder.Path());
    EXPECT_EQ(registry.Vendor({0x70, 0xB3, 0xD5, 0x12, 0x34, 0x56}), "Small Block Sensors");

    // Read once: removing them changes nothing.
    std::filesystem::remove(folder.Path() / "oui36.csv");
    EXPECT_EQ(registry.Vendor({0x70, 0xB3, 0xD5, 0x12, 0x34, 0x56}), "Small Block Sensors");
}

TEST(VendorRegistry, AMissingOrUnreadableListingGivesNoVendor) {
    TScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::filesystem::copy_file(kFixtures / "oui.csv", folder.Path() / "oui.csv");
    std::filesystem::create_directory(folder.Path() / "oui36.csv");  // no file, a folder

    TVendorRegistry registry(folder.Path());
    EXPECT_EQ(registry.Vendor({0x70, 0xB3, 0xD5, 0x12, 0x34, 0x56}), "Block Registry");
    EXPECT_EQ(registry.Vendor({0x0A, 0x1B, 0x2C, 0x5F, 0xFF, 0xFF}), "Comma Works, Inc");

    TVendorRegistry nowhere(folder.Path() / "no such folder");
    EXPECT_EQ(nowhere.Vendor({0x0A, 0x1B, 0x2C, 0x00, 0x00, 0x00}), "");
}

TEST(VendorRegistry, KnowsTheSystemsListings) {
    if (!std::filesystem::exists(IeeeDataFolder() / "oui.csv")) {
        GTEST_SKIP() << IeeeDataFolder() << " holds no listings (Debian package ieee-data)";
    }
    TVendorRegistry registry;
    EXPECT_EQ(registry.Vendor({0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}), "Cisco Systems, Inc");
    EXPECT_EQ(registry.Vendor({0x70, 0xB3, 0xD5, 0xF2, 0xF0, 0x01}), "TELEPLATFORMS");
    EXPECT_EQ(registry.Vendor({0x70, 0xB3, 0xD5, 0x00, 0x00, 0x00}).empty(), false);
}

}  // namespace
