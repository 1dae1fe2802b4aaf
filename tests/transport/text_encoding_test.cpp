/*
 * Tests the 8-bit text encoding. Each UTF-16 code unit becomes one octet, any unit above 255
 * becomes '?', and octets read back as the characters of the same value. Get8BitEncoding(true)
 * hands out one shared instance, even to threads asking at the same moment, and
 * Get8BitEncoding(false) creates a new instance. IIdTextEncoding references free an instance when
 * the last one is dropped.
 */
#include "transport/text_encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TextEncodingTest, EightBitEncodingWritesOneOctetPerCodeUnit) {
    const IIdTextEncoding encoding = Get8BitEncoding();
    const std::pair<std::u16string, TIdBytes> cases[] = {
        {u"", {}},
        {u"\u00E9", {0xE9}},
        {u"\u20AC", {'?'}},           // above 255
        {u"\U0001F600", {'?', '?'}},  // a surrogate pair is two code units
        {u"A\u00FF\u0100", {0x41, 0xFF, '?'}},
    };
    for (const auto& [text, octets] : cases) {
        EXPECT_EQ(TextToOctets(text, encoding), octets);
    }
}

TEST(TextEncodingTest, OctetsReadBackAsTheCharactersOfTheSameValue) {
    const IIdTextEncoding encoding = Get8BitEncoding();
    const TIdBytes octets = {0x41, 0x80, 0xE9, 0xFF};
    // GetCharCount sizes the buffer before GetChars fills it; here 4 octets give 4 characters.
    std::u16string text(encoding->GetCharCount(octets.data(), octets.size()), u'\0');
    encoding->GetChars(octets.data(), octets.size(), text.data(), text.size());
    EXPECT_EQ(text, u"A\u0080\u00E9\u00FF");
    EXPECT_TRUE(encoding->GetPreamble().empty());
    EXPECT_TRUE(encoding->IsSingleByte());
    EXPECT_EQ(encoding->MaxCharSize(), 1);
}

TEST(TextEncodingTest, SharedInstanceIsOneAndPrivateInstancesAreNew) {
    const IIdTextEncoding first = Get8BitEncoding(true);
    const IIdTextEncoding second = Get8BitEncoding(true);
    const IIdTextEncoding own = Get8BitEncoding(false);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_NE(own.Get(), first.Get());
}

TEST(TextEncodingTest, ThreadsAskingAtOnceShareOneInstance) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<TIdTextEncodingBase*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Every thread counts itself and then spins until all 8 have started, so their calls to
        // Get8BitEncoding(true) overlap as closely as possible.
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            // Each thread writes only its own slot, and the slots are read only after every join.
            seen[t] = Get8BitEncoding(true).Get();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (TIdTextEncodingBase* instance : seen) {
        EXPECT_EQ(instance, Get8BitEncoding(true).Get());
    }
}

// An encoding whose destructor sets the caller's flag, so the test can see when the instance is
// destroyed. The flag is held by reference and must outlive the instance.
class TCountedEncoding : public TId8BitEncoding {
  public:
    explicit TCountedEncoding(bool& freed) : FFreed(freed) {}
    ~TCountedEncoding() override { FFreed = true; }

  private:
    bool& FFreed;
};

TEST(TextEncodingTest, AnInstanceIsFreedWithItsLastReference) {
    bool freed = false;
    IIdTextEncoding outer;
    {
        const IIdTextEncoding first(new TCountedEncoding(freed));
        // The copy is moved into outer, so when first and the moved-from copy leave scope, outer
        // still holds a reference and the instance survives.
        IIdTextEncoding copy = first;
        outer = std::move(copy);
    }
    EXPECT_FALSE(freed);
    // Assigning an empty reference drops the last one, which destroys the instance and sets the
    // flag.
    outer = IIdTextEncoding();
    EXPECT_TRUE(freed);
}

}  // namespace
