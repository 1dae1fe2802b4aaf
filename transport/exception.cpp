/*
 * Builds the French message for EOSError from a system error code and raises EOSError.
 */
#include "transport/exception.h"

#include <cstdio>

#include "transport/system_error_text.h"

namespace {

std::string OSErrorMessage(int errorCode) {
    // Code 0 carries no system text, so a generic message stands in.
    if (errorCode == 0) {
        return "Un appel à une fonction du système d'exploitation a échoué";
    }
    char head[64];
    // The header ends in CRLF so the system's text starts on its own line.
    std::snprintf(head, sizeof head, "Erreur système.  Code : %d.\r\n", errorCode);
    // The format's third part is always empty.
    return head + SystemErrorText(errorCode);
}

}  // namespace

EOSError::EOSError(int errorCode) : EException(OSErrorMessage(errorCode)), FErrorCode(errorCode) {}

void RaiseLastOSError(int errorCode) {
    throw EOSError(errorCode);
}
