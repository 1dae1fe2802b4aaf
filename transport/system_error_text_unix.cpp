#include <cstring>

#include "transport/system_error_text.h"

std::string SystemErrorText(int errorCode) {
    // strerror_r because listeners raise on their own threads.
    char buffer[256];
    return strerror_r(errorCode, buffer, sizeof buffer);
}
