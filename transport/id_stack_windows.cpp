/*
 * Supplies the Windows stack. Winsock is started once through a function-local static, and host
 * names are converted to ASCII for older lookups. The protocol catalogue answers whether IPv6
 * exists. Shutting a socket down closes it as well, so CloseOSSocket has nothing left to do.
 */
#include "transport/id_stack_windows.h"

#include <versionhelpers.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "transport/exception.h"
#include "transport/id_exception.h"
#include "transport/socket_error.h"
#include "transport/system_error_text.h"
#include "transport/wide_text_windows.h"

namespace {

// The status that WSAGetLastError may give for an unreachable host (STATUS_HOST_UNREACHABLE).
constexpr DWORD kStatusHostUnreachable = 0xC000023D;

std::string LibraryLoadMessage(int code) {
    char title[128];
    std::snprintf(title, sizeof title, "Erreur de chargement de la bibliothèque (%s) Winsock2",
                  "WS2_32.DLL");
    return code == 0 ? title : std::string(title) + ": " + SystemErrorText(code);
}

// Winsock 2.2, started once for the process and stopped when it ends.
class TWinsockLibrary {
  public:
    TWinsockLibrary() {
        WSADATA data;
        // WSAStartup returns its failure code directly, and the message carries that code.
        const int code = ::WSAStartup(MAKEWORD(2, 2), &data);
        if (code != 0) {
            throw EIdStackInitializationFailed(LibraryLoadMessage(code));
        }
    }
    ~TWinsockLibrary() { ::WSACleanup(); }
    TWinsockLibrary(const TWinsockLibrary&) = delete;
    TWinsockLibrary& operator=(const TWinsockLibrary&) = delete;
};

using TIdnToAscii = int(WINAPI*)(DWORD, LPCWSTR, int, LPWSTR, int);

// IdnToAscii from Normaliz.dll, or null where the system lacks it.
TIdnToAscii IdnToAsciiCall() {
    const HMODULE normaliz = ::LoadLibraryW(L"Normaliz.dll");
    const FARPROC call = normaliz != nullptr ? ::GetProcAddress(normaliz, "IdnToAscii") : nullptr;
    return reinterpret_cast<TIdnToAscii>(reinterpret_cast<void*>(call));
}

// The host name as the lookup of this Windows takes it.
std::wstring LookupName(const std::string& host) {
    std::wstring name = Utf8ToWide(host);
    if (IsWindows8OrGreater()) {
        return name;
    }
    // Normaliz.dll is loaded only on the first lookup before Windows 8, and its entry is kept for
    // the process.
    static const TIdnToAscii idnToAscii = IdnToAsciiCall();
    if (idnToAscii == nullptr) {
        return name;
    }
    const int length = static_cast<int>(name.size());
    // The first call, with no buffer, returns the needed length in characters; 0 there or from the
    // second call is a failure read from GetLastError. The length passed excludes any terminator,
    // so none is written into the result.
    const int count = idnToAscii(0, name.c_str(), length, nullptr, 0);
    std::wstring ascii(static_cast<std::size_t>(count), L'\0');
    if (count == 0 || idnToAscii(0, name.c_str(), length, ascii.data(), count) == 0) {
        RaiseLastOSError(static_cast<int>(::GetLastError()));
    }
    return ascii;
}

}  // namespace

std::unique_ptr<TIdStack> NewPlatformStack() {
    return std::make_unique<TIdStackWindows>();
}

TIdStackWindows::TIdStackWindows() {
    // A static built here starts Winsock once; if its constructor throws, the static stays unbuilt
    // and the next stack tries again.
    static const TWinsockLibrary library;
}

std::vector<std::string> TIdStackWindows::AddressesOfHost(const std::string& host,
                                                          TIdIPVersion ipVersion) {
    const std::wstring name = LookupName(host);
    ADDRINFOW hints{};
    hints.ai_family = AddressFamily(ipVersion);
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOW* answers = nullptr;
    // Windows numbers its lookup failures as socket errors already: they pass unchanged.
    const int result = ::GetAddrInfoW(name.c_str(), nullptr, &hints, &answers);
    if (result != 0) {
        RaiseSocketError(result);
    }
    const std::unique_ptr<ADDRINFOW, decltype(&::FreeAddrInfoW)> owner(answers, &::FreeAddrInfoW);
    std::vector<std::string> addresses;
    for (const ADDRINFOW* answer = answers; answer != nullptr; answer = answer->ai_next) {
        addresses.push_back(AnswerAddress(answer->ai_addr, answer->ai_addrlen, ipVersion));
    }
    return addresses;
}

void TIdStackWindows::ShutdownSocket(TIdStackSocketHandle handle) {
    OsShutdown(handle, SD_SEND);
    OsClose(handle);
}

void TIdStackWindows::CloseOSSocket(TIdStackSocketHandle) {}

int TIdStackWindows::WSGetLastError() {
    const int code = ::WSAGetLastError();
    return static_cast<DWORD>(code) == kStatusHostUnreachable ? Id_WSAEHOSTUNREACH : code;
}

bool TIdStackWindows::SupportsIPv6() {
    DWORD size = 0;
    std::vector<WSAPROTOCOL_INFOW> protocols;
    // With no buffer the call fails with WSAENOBUFS and sets size to the octets needed. The vector
    // grows to that many entries plus one, and the call repeats while the catalogue still does not
    // fit.
    int count = ::WSAEnumProtocolsW(nullptr, nullptr, &size);
    while (count == SOCKET_ERROR && ::WSAGetLastError() == WSAENOBUFS) {
        protocols.resize(size / sizeof(WSAPROTOCOL_INFOW) + 1);
        size = static_cast<DWORD>(protocols.size() * sizeof(WSAPROTOCOL_INFOW));
        count = ::WSAEnumProtocolsW(nullptr, protocols.data(), &size);
    }
    // On success count is the number of entries written; on any other failure it is SOCKET_ERROR
    // and no entry is examined.
    for (int i = 0; i < count; ++i) {
        if (protocols[static_cast<std::size_t>(i)].iAddressFamily == AF_INET6) {
            return true;
        }
    }
    return false;
}
