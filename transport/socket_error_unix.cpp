#include "transport/socket_error_unix.h"

#include <netdb.h>

#include <cerrno>

#include "transport/socket_error.h"

namespace {

struct TErrnoRow {
    int Errno;
    int Code;  // the Windows Sockets code of the same meaning
};

// Linux numbers its errno values differently from BSD, so the correspondence goes by name.
constexpr TErrnoRow kErrnoCodes[] = {
    {EINTR, 10004},
    {EBADF, 10009},
    {EACCES, 10013},
    {EFAULT, 10014},
    {EINVAL, 10022},
    {EMFILE, 10024},
    {EWOULDBLOCK, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
    // Without a Windows Sockets name, yet with a Windows code of the same meaning.
    {EPERM, 10013},  // a firewall rule refusing a datagram: access denied
    {ENFILE, 10024},
    {ENOMEM, 8},  // ERROR_NOT_ENOUGH_MEMORY, as for a lookup out of memory
};

}  // namespace

int SocketErrorFromErrno(int errnoValue) {
    for (const TErrnoRow& row : kErrnoCodes) {
        if (row.Errno == errnoValue) {
            return row.Code;
        }
    }
    return errnoValue;
}

int LookupErrorToSocketError(int eaiCode) {
    switch (eaiCode) {
        case EAI_ADDRFAMILY:
            return 0;
        case EAI_AGAIN:
            return 11002;
        case EAI_BADFLAGS:
            return 10022;
        case EAI_FAIL:
            return 11003;
        case EAI_FAMILY:
            return 10047;
        case EAI_MEMORY:
            return 8;
        case EAI_NODATA:
            return 11004;
        case EAI_NONAME:
            return Id_WSAHOST_NOT_FOUND;
        case EAI_SERVICE:
            return 10109;
        case EAI_SOCKTYPE:
            return 10044;
        case EAI_SYSTEM:
            return Id_LookupSystemError;
        default:
            return eaiCode;
    }
}
