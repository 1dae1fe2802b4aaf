// Linux's errno values and lookup codes, reported as the Windows codes of the same meaning.
#include "transport/socket_error_unix.h"

#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>
#include <utility>

namespace {

// EPERM reports the same 10013 as EACCES, ENOMEM reports 8, and EIO comes back as its own errno
// value.
TEST(SocketErrorTest, ErrnoIsReportedAsTheWindowsCodeOfTheSameName) {
    const std::pair<int, int> cases[] = {
        {EINTR, 10004},
        {EBADF, 10009},
        {EACCES, 10013},
        {EINVAL, 10022},
        {EWOULDBLOCK, 10035},
        {ENOTSOCK, 10038},
        {EMSGSIZE, 10040},
        {EOPNOTSUPP, 10045},
        {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ENETUNREACH, 10051},
        {ENOBUFS, 10055},
        {ESHUTDOWN, 10058},
        {ECONNREFUSED, 10061},
        {EHOSTUNREACH, 10065},
        {ENOTEMPTY, 10066},
        {EPERM, 10013},
        {ENOMEM, 8},
        {EIO, EIO},
    };
    // Streaming the errno names the failing row, because the table's rows carry no labels of their
    // own.
    for (const auto& [errnoValue, code] : cases) {
        EXPECT_EQ(SocketErrorFromErrno(errnoValue), code) << "errno " << errnoValue;
    }
}

// EAI_ADDRFAMILY reports 0, EAI_SYSTEM reports Id_LookupSystemError, and EAI_OVERFLOW comes back
// as its own value.
TEST(SocketErrorTest, LookupCodesAreReportedByMeaning) {
    const std::pair<int, int> cases[] = {
        {EAI_ADDRFAMILY, 0},
        {EAI_AGAIN, 11002},
        {EAI_BADFLAGS, 10022},
        {EAI_FAIL, 11003},
        {EAI_FAMILY, 10047},
        {EAI_MEMORY, 8},
        {EAI_NODATA, 11004},
        {EAI_NONAME, 11001},
        {EAI_SERVICE, 10109},
        {EAI_SOCKTYPE, 10044},
        {EAI_SYSTEM, Id_LookupSystemError},
        {EAI_OVERFLOW, EAI_OVERFLOW},
    };
    for (const auto& [eai, code] : cases) {
        EXPECT_EQ(LookupErrorToSocketError(eai), code) << "EAI " << eai;
    }
}

}  // namespace
