// Replays a fuzz target's corpus, so that every input kept there stays a test. The test program
// links the target's source, names its corpus folder in FERLUNE_CORPUS_DIR and the test's suite
// in FERLUNE_CORPUS_SUITE, so that two programs' replays do not share one test name.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(FERLUNE_CORPUS_SUITE, EveryFileReplaysCleanly) {
    const std::filesystem::path corpus = FERLUNE_CORPUS_DIR;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string octets{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(octets.data()),
                                         octets.size()),
                  0);
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << corpus;
}

}  // namespace
