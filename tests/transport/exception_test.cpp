#include "transport/exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(EOSErrorTest, MessageHoldsCodeAndSystemText) {
    try {
        RaiseLastOSError(ENOENT);
        FAIL() << "no exception";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
        EXPECT_EQ(e.Message(), "Erreur système.  Code : 2.\r\nNo such file or directory");
        EXPECT_STREQ(e.what(), e.Message().c_str());
        EXPECT_NE(e.RaiseAddress(), nullptr);
    }
}

TEST(EOSErrorTest, CodeZeroHasItsOwnText) {
    const EOSError error(0);
    EXPECT_EQ(error.Message(), "Un appel à une fonction du système d'exploitation a échoué");
}

}  // namespace
