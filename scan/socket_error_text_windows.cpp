#include "scan/socket_error_text.h"
#include "transport/system_error_text.h"

std::string SocketErrorSystemText(int socketErrorCode) {
    // The transport's codes are Winsock's own.
    return SystemErrorText(socketErrorCode);
}
