#include "transport/exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

// "File not found": ENOENT on Linux, ERROR_FILE_NOT_FOUND on Windows, both numbered 2.
constexpr int kFileNotFound = 2;

TEST(EOSErrorTest, MessageHoldsCodeAndSystemText) {
    try {
        RaiseLastOSError(kFileNotFound);
        FAIL() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), kFileNotFound);
        const std::string head = "Erreur système.  Code : 2.\r\n";
#ifdef _WIN32
        // The system's text is in the language of the system; its closing line break is cut.
        ASSERT_GT(e.Message().size(), head.size());
        EXPECT_EQ(e.Message().substr(0, head.size()), head);
        EXPECT_NE(e.Message().back(), '\n');
#else
        static_assert(ENOENT == kFileNotFound);
        EXPECT_EQ(e.Message(), head + "No such file or directory");
#endif
        EXPECT_STREQ(e.what(), e.Message().c_str());
        EXPECT_NE(e.RaiseAddress(), nullptr);
    }
}

TEST(EOSErrorTest, CodeZeroHasItsOwnText) {
    const EOSError error(0);
    EXPECT_EQ(error.Message(), "Un appel à une fonction du système d'exploitation a échoué");
}

}  // namespace
