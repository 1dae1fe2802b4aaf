#include "scan/socket_error_text.h"
#include "transport/socket_error_unix.h"
#include "transport/system_error_text.h"

namespace {

// Beyond every errno value Linux defines.
constexpr int kLastErrno = 255;

}  // namespace

std::string SocketErrorSystemText(int socketErrorCode) {
    // The transport names each errno by its Windows code; the errno is found back through the
    // same correspondence. A code without counterpart is the errno itself.
    for (int errnoValue = 1; errnoValue <= kLastErrno; ++errnoValue) {
        if (errnoValue != socketErrorCode && SocketErrorFromErrno(errnoValue) == socketErrorCode) {
            return SystemErrorText(errnoValue);
        }
    }
    return SystemErrorText(socketErrorCode);
}
