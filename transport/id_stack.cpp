#include "transport/id_stack.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "transport/id_exception.h"
#include "transport/socket_error.h"

namespace {

constexpr std::size_t kIPv4Octets = 4;
constexpr std::size_t kIPv6Octets = 16;
constexpr std::size_t kIPv6Groups = 8;

// The usage count, the stack's owner and the registered class change only under GStackLock;
// threads that use the stack read GStack without it.
std::mutex GStackLock;
int GStackUsage = 0;
std::unique_ptr<TIdStack> GStackOwner;
TIdStackClass GStackClass = &NewPlatformStack;
std::atomic<TIdStack*> GStack{nullptr};

bool EqualsIgnoreCase(const std::string& text, const char* upper) {
    std::size_t i = 0;
    for (; i < text.size() && upper[i] != '\0'; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c != upper[i]) {
            return false;
        }
    }
    return i == text.size() && upper[i] == '\0';
}

// Cuts the text up to the first "." off `rest`; without "." the whole rest is the part.
std::string FetchPart(std::string& rest) {
    const std::size_t point = rest.find('.');
    std::string part = rest.substr(0, point);
    rest = point == std::string::npos ? std::string() : rest.substr(point + 1);
    return part;
}

// Without spaces and control characters at either end.
std::string TrimControls(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return text.substr(first, last - first);
}

int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

// Reads a 32-bit integer as the runtime does: leading spaces, an optional sign, then decimal
// digits or hexadecimal ones after "$", "x", "X", "0x" or "0X", and nothing after them.
// Hexadecimal takes the full 32 bits and wraps into the signed range, as the runtime does.
bool ReadInteger(const std::string& text, int& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t magnitude = 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) {
            return false;
        }
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit) {
            return false;
        }
    }
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - magnitude : magnitude);
    value = static_cast<std::int32_t>(bits);
    return true;
}

// The four numbers of an IPv4 literal, or false.
bool ReadIPv4Parts(const std::string& text, int (&parts)[kIPv4Octets]) {
    std::string rest = text;
    for (int& part : parts) {
        if (!ReadInteger(TrimControls(FetchPart(rest)), part) || part < 0 || part > 255) {
            return false;
        }
    }
    return rest.empty();
}

bool ReadIPv6(const std::string& text, std::uint8_t (&octets)[kIPv6Octets]) {
    return ::inet_pton(AF_INET6, text.c_str(), octets) == 1;
}

}  // namespace

void TIdStack::IncUsage() {
    const std::lock_guard<std::mutex> lock(GStackLock);
    if (GStackUsage == 0) {
        if (!GStackClass) {
            throw EIdException("La classe Stack n'est pas définie.");
        }
        GStackOwner = GStackClass();
        GStack.store(GStackOwner.get());
    }
    ++GStackUsage;
}

void TIdStack::DecUsage() {
    const std::lock_guard<std::mutex> lock(GStackLock);
    if (GStackUsage > 0 && --GStackUsage == 0) {
        GStack.store(nullptr);
        GStackOwner.reset();
    }
}

TIdStack* TIdStack::SharedStack() {
    return GStack.load();
}

TIdStackClass TIdStack::SetStackClass(TIdStackClass stackClass) {
    const std::lock_guard<std::mutex> lock(GStackLock);
    return std::exchange(GStackClass, stackClass);
}

std::string TIdStack::ResolveHost(const std::string& host, TIdIPVersion ipVersion) {
    return ResolveHostAddresses(host, ipVersion).front();
}

std::vector<std::string> TIdStack::ResolveHostAddresses(const std::string& host,
                                                        TIdIPVersion ipVersion) {
    if (ipVersion == Id_IPv4) {
        if (EqualsIgnoreCase(host, "LOCALHOST")) {
            return {"127.0.0.1"};
        }
        if (IsIP(host)) {
            return {host};
        }
    } else {
        if (EqualsIgnoreCase(host, "LOCALHOST")) {
            return {"::1"};
        }
        std::uint8_t octets[kIPv6Octets];
        if (ReadIPv6(host, octets)) {
            return {host};
        }
    }
    return AddressesOfHost(host, ipVersion);
}

std::string TIdStack::AddressOfHost(const std::string& host, TIdIPVersion ipVersion) {
    return AddressesOfHost(host, ipVersion).front();
}

bool TIdStack::IsIP(const std::string& text) {
    int parts[kIPv4Octets];
    return ReadIPv4Parts(text, parts);
}

TIdBytes TIdStack::TranslateStringToTInAddr(const std::string& ip, TIdIPVersion ipVersion) {
    if (ipVersion == Id_IPv4) {
        int parts[kIPv4Octets];
        if (!ReadIPv4Parts(ip, parts)) {
            RaiseSocketError(Id_WSAEINVAL);
        }
        TIdBytes address;
        for (const int part : parts) {
            address.push_back(static_cast<std::uint8_t>(part));
        }
        return address;
    }
    std::uint8_t octets[kIPv6Octets];
    if (!ReadIPv6(ip, octets)) {
        RaiseSocketError(Id_WSAEINVAL);
    }
    return TIdBytes(std::begin(octets), std::end(octets));
}

std::string TIdStack::TranslateTInAddrToString(const TIdBytes& address, TIdIPVersion ipVersion) {
    std::string text;
    char field[8];
    if (ipVersion == Id_IPv4) {
        if (address.size() != kIPv4Octets) {
            RaiseSocketError(Id_WSAEINVAL);
        }
        for (const std::uint8_t octet : address) {
            std::snprintf(field, sizeof field, text.empty() ? "%u" : ".%u", octet);
            text += field;
        }
        return text;
    }
    if (address.size() != kIPv6Octets) {
        RaiseSocketError(Id_WSAEINVAL);
    }
    for (std::size_t group = 0; group < kIPv6Groups; ++group) {
        const unsigned value = (address[2 * group] << 8u) | address[2 * group + 1];
        std::snprintf(field, sizeof field, group == 0 ? "%X" : ":%X", value);
        text += field;
    }
    return text;
}

std::string TIdStack::WSTranslateSocketErrorMsg(int code) {
    return FormatSocketErrorMessage(code, SocketErrorText(code));
}

void TIdStack::RaiseSocketError(int code) {
    std::string message = WSTranslateSocketErrorMsg(code);
    if (code == Id_WSAENOTSOCK) {
        throw EIdNotASocket(code, std::move(message));
    }
    throw EIdSocketError(code, std::move(message));
}

int TIdStack::CheckForSocketError(int result) {
    if (result == -1) {
        RaiseLastSocketError();
    }
    return result;
}

void TIdStack::RaiseLastSocketError() {
    RaiseSocketError(WSGetLastError());
}
