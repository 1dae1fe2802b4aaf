/*
 * Keeps one process-wide stack shared by a usage count and implements the stack's address helpers.
 * IncUsage creates the stack through the registered class function on the first use, and DecUsage
 * destroys it when the count drops back to zero; SharedStack reads the current pointer without
 * taking the lock. Resolution answers localhost and literal addresses directly before asking the
 * platform. The translation helpers convert between address text and octet vectors and raise a
 * socket error with WSAEINVAL on malformed input.
 */
#include "transport/id_stack.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "snmp/ascii_case.h"
#include "snmp/ip_address.h"
#include "transport/id_exception.h"
#include "transport/socket_error.h"

namespace {

constexpr std::size_t kIPv6Octets = 16;
constexpr std::size_t kIPv6Groups = 8;

// The usage count, the stack's owner and the registered class change only under GStackLock;
// threads that use the stack read GStack without it.
std::mutex GStackLock;
int GStackUsage = 0;
std::unique_ptr<TIdStack> GStackOwner;
// SetStackClass only affects stacks created after the usage count next rises from zero.
TIdStackClass GStackClass = &NewPlatformStack;
// Atomic so lock-free readers see either null or a fully built stack; it is published only once
// GStackOwner holds it.
std::atomic<TIdStack*> GStack{nullptr};

bool ReadIPv6(const std::string& text, std::uint8_t (&octets)[kIPv6Octets]) {
    // inet_pton returns 1 only for a valid IPv6 text and then fills all 16 octets in network
    // order.
    return ::inet_pton(AF_INET6, text.c_str(), octets) == 1;
}

}  // namespace

void TIdStack::IncUsage() {
    const std::lock_guard<std::mutex> lock(GStackLock);
    if (GStackUsage == 0) {
        // With a null class function the first user fails; the count stays unchanged because the
        // throw comes before the increment.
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
    // The greater-than-zero check makes an extra DecUsage do nothing; the pointer is cleared
    // before the stack is destroyed.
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
        if (SameFoldedText<char>(host, "localhost")) {
            return {"127.0.0.1"};
        }
        if (IsIP(host)) {
            return {host};
        }
    } else {
        if (SameFoldedText<char>(host, "localhost")) {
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
    return ReadIpv4Text(text).has_value();
}

TIdBytes TIdStack::TranslateStringToTInAddr(const std::string& ip, TIdIPVersion ipVersion) {
    if (ipVersion == Id_IPv4) {
        const std::optional<TIpv4Octets> address = ReadIpv4Text(ip);
        if (!address) {
            RaiseSocketError(Id_WSAEINVAL);
        }
        return TIdBytes(address->begin(), address->end());
    }
    std::uint8_t octets[kIPv6Octets];
    if (!ReadIPv6(ip, octets)) {
        RaiseSocketError(Id_WSAEINVAL);
    }
    return TIdBytes(std::begin(octets), std::end(octets));
}

std::string TIdStack::TranslateTInAddrToString(const TIdBytes& address, TIdIPVersion ipVersion) {
    std::string text;
    // Eight bytes hold the longest field, ":FFFF" or ".255", plus the terminator.
    char field[8];
    if (ipVersion == Id_IPv4) {
        if (address.size() != std::tuple_size_v<TIpv4Octets>) {
            RaiseSocketError(Id_WSAEINVAL);
        }
        for (const std::uint8_t octet : address) {
            // A dot precedes each octet but the first, so {192,168,0,1} gives 192.168.0.1.
            std::snprintf(field, sizeof field, text.empty() ? "%u" : ".%u", octet);
            text += field;
        }
        return text;
    }
    if (address.size() != kIPv6Octets) {
        RaiseSocketError(Id_WSAEINVAL);
    }
    for (std::size_t group = 0; group < kIPv6Groups; ++group) {
        // Each group joins two octets high byte first, so 0xFE and 0x80 give FE80. Groups print in
        // uppercase hex with no zero compression, so ::1 comes out as 0:0:0:0:0:0:0:1.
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
    // WSAENOTSOCK gets its own subclass so that callers can catch a bad handle separately from
    // other socket failures.
    if (code == Id_WSAENOTSOCK) {
        throw EIdNotASocket(code, std::move(message));
    }
    throw EIdSocketError(code, std::move(message));
}

int TIdStack::CheckForSocketError(int result) {
    // Platform socket calls report failure as -1, and the code is then taken from the platform's
    // last socket error.
    if (result == -1) {
        RaiseLastSocketError();
    }
    return result;
}

void TIdStack::RaiseLastSocketError() {
    RaiseSocketError(WSGetLastError());
}
