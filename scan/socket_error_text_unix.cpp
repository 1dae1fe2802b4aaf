#include <netdb.h>

#include <optional>

#include "scan/socket_error_text.h"
#include "transport/socket_error_unix.h"
#include "transport/system_error_text.h"

namespace {

// Beyond every errno value Linux defines.
constexpr int kLastErrno = 255;
// The resolver's failures, which the transport names by the Windows codes 11001 to 11004 (host
// not found, try again, no recovery, no data); the C library numbers them from -1 down.
constexpr int kFirstLookupCode = 11001;
constexpr int kLastLookupCode = 11004;
constexpr int kLowestLookupError = -128;

// The resolver's words for its failure, found back through the transport's correspondence.
std::optional<std::string> LookupErrorText(int socketErrorCode) {
    if (socketErrorCode < kFirstLookupCode || socketErrorCode > kLastLookupCode) {
        return std::nullopt;
    }
    for (int eaiCode = -1; eaiCode >= kLowestLookupError; --eaiCode) {
        if (LookupErrorToSocketError(eaiCode) == socketErrorCode) {
            return gai_strerror(eaiCode);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string SocketErrorSystemText(int socketErrorCode) {
    if (const std::optional<std::string> lookup = LookupErrorText(socketErrorCode)) {
        return *lookup;
    }
    // The transport names each errno by its Windows code; the errno is found back through the
    // same correspondence. A code without counterpart is the errno itself.
    for (int errnoValue = 1; errnoValue <= kLastErrno; ++errnoValue) {
        if (errnoValue != socketErrorCode && SocketErrorFromErrno(errnoValue) == socketErrorCode) {
            return SystemErrorText(errnoValue);
        }
    }
    return SystemErrorText(socketErrorCode);
}
