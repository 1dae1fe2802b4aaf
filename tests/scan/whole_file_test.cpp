/*
 * Tests the whole-file helpers, each test in a fresh folder of its own. The helpers cover reading
 * a file that may be missing, replacing a file's content whole, removing the ".new-" file a killed
 * writer left, and taking a lock that a second holder sees as held elsewhere. Path builds names
 * inside the folder, and Files counts its entries, which shows whether a replacement left any
 * extra file behind. A result or Error of 0 means success; any other value is the system's reason.
 */
#include "scan/whole_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary one, removed at the end.
class WholeFileTest : public testing::Test {
  protected:
    // The steady clock's tick count is part of the folder name, so one fixture's files do not meet
    // another's.
    WholeFileTest()
        : FFolder(fs::temp_directory_path() /
                  ("ferlune-whole-file-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
        // This overload throws when the folder cannot be made, so the test fails before its body
        // runs.
        fs::create_directory(FFolder);
    }
    // remove_all also takes whatever files a failing test left inside.
    ~WholeFileTest() override { fs::remove_all(FFolder); }

    std::string Path(const char* name) const { return (FFolder / name).string(); }
    std::size_t Files() const {
        // Counts only the folder's direct entries; the default-constructed directory_iterator is
        // the end.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(FFolder), {}));
    }

    fs::path FFolder;
};

}  // namespace

TEST_F(WholeFileTest, ReplacesWholeAndLeavesNothingElseBehind) {
    const std::string state = Path("state.json");
    EXPECT_TRUE(ReadWholeFile(state).Missing);
    EXPECT_EQ(ReplaceWholeFile(state, "first\n", true), 0);
    EXPECT_EQ(ReplaceWholeFile(state, std::string(100000, 'x') + "\r\n", true), 0);
    const TWholeFileRead read = ReadWholeFile(state);
    EXPECT_FALSE(read.Missing);
    EXPECT_EQ(read.Error, 0);
    EXPECT_EQ(read.Octets, std::string(100000, 'x') + "\r\n");
    // Two replacements of the same file still leave one entry, so no temporary file stays beside
    // it.
    EXPECT_EQ(Files(), 1U);
    // Nowhere to write: the system's reason, and nothing made.
    EXPECT_NE(ReplaceWholeFile(Path("no-such-folder/state.json"), "x", false), 0);
    EXPECT_EQ(Files(), 1U);
}

// A writer killed before its rename leaves its new file; the lock's next holder removes it, and
// nothing of another file's.
TEST_F(WholeFileTest, LeftoversOfKilledWritersGo) {
    const std::string state = Path("state.json");
    ASSERT_EQ(ReplaceWholeFile(state, "kept", true), 0);
    // Plants a leftover of the kind a killed writer leaves, by writing a file with that name
    // directly.
    ASSERT_EQ(ReplaceWholeFile(Path("state.json.new-4242"), "half", true), 0);
    ASSERT_EQ(ReplaceWholeFile(Path("other.json.new-4242"), "other's", true), 0);
    RemoveLeftoversOf(state);
    EXPECT_EQ(ReadWholeFile(state).Octets, "kept");
    EXPECT_TRUE(ReadWholeFile(Path("state.json.new-4242")).Missing);
    EXPECT_FALSE(ReadWholeFile(Path("other.json.new-4242")).Missing);
}

TEST_F(WholeFileTest, OneLockAtATime) {
    const std::string state = Path("state.json");
    {
        const TFileLock first(state);
        EXPECT_FALSE(first.HeldElsewhere());
        EXPECT_EQ(first.Error(), 0);
        // A second lock on the same path from the same process reports the lock as held elsewhere,
        // and that is not an error.
        const TFileLock second(state);
        EXPECT_TRUE(second.HeldElsewhere());
        EXPECT_EQ(second.Error(), 0);
    }
    // The first two locks were released when their scope ended, so the path can be locked again.
    const TFileLock again(state);
    EXPECT_FALSE(again.HeldElsewhere());
    // When the lock file cannot be made, the lock is not reported as held elsewhere, and Error
    // gives the reason.
    const TFileLock nowhere(Path("no-such-folder/state.json"));
    EXPECT_FALSE(nowhere.HeldElsewhere());
    EXPECT_NE(nowhere.Error(), 0);
}
