/*
 * Implements the stack operations common to BSD-style sockets by building and reading sockaddr
 * records and raising each failure through the base class. Bind, SendTo and the other calls that
 * take an address go through FillSockAddr, which turns an address text into a record with
 * TranslateStringToTInAddr. GetSocketName and ReceiveFrom go the other way, through ReadSockAddr
 * and TranslateTInAddrToString. The WS-named wrappers only forward to the Os-prefixed platform
 * calls and return their raw results, so the public methods decide which results count as
 * failures.
 */
#include "transport/id_stack_bsd.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "transport/id_exception.h"
#include "transport/socket_error.h"

TIdStackSocketHandle TIdStackBSDBase::NewSocketHandle(int socketType, int protocol,
                                                      TIdIPVersion ipVersion) {
    // The raw call reports failure only through the invalid handle; the reason is the thread's
    // last socket error, raised at once.
    const TIdStackSocketHandle handle = WSSocket(AddressFamily(ipVersion), socketType, protocol);
    if (handle == Id_INVALID_SOCKET) {
        RaiseLastSocketError();
    }
    return handle;
}

void TIdStackBSDBase::Bind(TIdStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                           TIdIPVersion ipVersion) {
    sockaddr_storage address;
    // FillSockAddr raises socket error 10022 for a text that is no literal of the version, before
    // the socket is touched.
    const socklen_t length = FillSockAddr(address, ip, port, ipVersion);
    CheckForSocketError(OsBind(handle, address, length));
}

void TIdStackBSDBase::GetSocketName(TIdStackSocketHandle handle, std::string& ip,
                                    std::uint16_t& port, TIdIPVersion& ipVersion) {
    sockaddr_storage address{};
    CheckForSocketError(OsGetSockName(handle, address));
    ReadSockAddr(address, ip, port, ipVersion);
}

std::string TIdStackBSDBase::WSTranslateSocketErrorMsg(int code) {
    if (code == Id_WSAHOST_NOT_FOUND) {
        return FormatSocketErrorMessage(code, "Hôte non trouvé.");
    }
    return TIdStack::WSTranslateSocketErrorMsg(code);
}

int TIdStackBSDBase::GetSocketOption(TIdStackSocketHandle handle, int level, int name) {
    // Options are read as one int: the platform gets sizeof(int) as the room, and any octets it
    // does not write keep the 0 set here.
    int value = 0;
    socklen_t length = sizeof value;
    CheckForSocketError(WSGetSocketOption(handle, level, name, &value, length));
    return value;
}

void TIdStackBSDBase::SetSocketOption(TIdStackSocketHandle handle, int level, int name, int value) {
    CheckForSocketError(WSSetSocketOption(handle, level, name, &value, sizeof value));
}

int TIdStackBSDBase::ReceiveFrom(TIdStackSocketHandle handle, TIdBytes& buffer, std::string& ip,
                                 std::uint16_t& port, TIdIPVersion& ipVersion) {
    sockaddr_storage sender{};
    // The buffer's current size is the room, so the caller sizes it before the call; the return
    // tells how much of its front was filled.
    const ssize_t count = RecvFrom(handle, buffer.data(), buffer.size(), 0, sender);
    if (count < 0) {
        RaiseLastSocketError();
    }
    ReadSockAddr(sender, ip, port, ipVersion);
    return static_cast<int>(count);
}

int TIdStackBSDBase::SendTo(TIdStackSocketHandle handle, const TIdBytes& buffer, int offset,
                            int size, const std::string& ip, std::uint16_t port,
                            TIdIPVersion ipVersion) {
    // Offset is clamped into 0..size. For a 10-octet buffer, offset 4 with size 3 sends octets 4
    // to 6, size -1 sends the 6 octets from 4 on, and offset 12 sends an empty datagram.
    const std::size_t start =
        std::min(static_cast<std::size_t>(std::max(offset, 0)), buffer.size());
    std::size_t count = buffer.size() - start;
    if (size >= 0) {
        count = std::min(count, static_cast<std::size_t>(size));
    }
    // An empty datagram still needs a valid buffer address.
    const std::uint8_t scratch = 0;
    const std::uint8_t* data = count == 0 ? &scratch : buffer.data() + start;
    const ssize_t sent = WSSendTo(handle, data, count, 0, ip, port, ipVersion);
    if (sent < 0) {
        const int code = WSGetLastError();
        // A datagram too large for the transport raises EIdPackageSizeTooBig instead of a plain
        // socket error.
        if (code == Id_WSAEMSGSIZE) {
            throw EIdPackageSizeTooBig();
        }
        RaiseSocketError(code);
    }
    // A count shorter than asked raises EIdNotAllBytesSent, so a returned value always equals the
    // octets in the range.
    if (static_cast<std::size_t>(sent) != count) {
        throw EIdNotAllBytesSent();
    }
    return static_cast<int>(count);
}

std::uint32_t TIdStackBSDBase::ReadZone(const std::string& zone) {
    std::uint32_t index = 0;
    const char* end = zone.data() + zone.size();
    const auto [stop, error] = std::from_chars(zone.data(), end, index);
    // Only plain decimal digits pass. "3" gives 3, while "", "3a", "eth0" and a value above
    // 4294967295 all raise socket error 10022.
    if (zone.empty() || zone.front() == '+' || error != std::errc() || stop != end) {
        RaiseSocketError(Id_WSAEINVAL);
    }
    return index;
}

int TIdStackBSDBase::AddressFamily(TIdIPVersion ipVersion) {
    return ipVersion == Id_IPv4 ? AF_INET : AF_INET6;
}

socklen_t TIdStackBSDBase::FillSockAddr(sockaddr_storage& address, const std::string& ip,
                                        std::uint16_t port, TIdIPVersion ipVersion) {
    // Zeroing first leaves the any-address in place when ip is empty, and clears the fields not
    // set below.
    address = {};
    if (ipVersion == Id_IPv4) {
        auto& record = reinterpret_cast<sockaddr_in&>(address);
        record.sin_family = AF_INET;
        record.sin_port = htons(port);
        if (!ip.empty()) {
            const TIdBytes octets = TranslateStringToTInAddr(ip, ipVersion);
            std::memcpy(&record.sin_addr, octets.data(), octets.size());
        }
        return sizeof record;
    }
    auto& record = reinterpret_cast<sockaddr_in6&>(address);
    record.sin6_family = AF_INET6;
    record.sin6_port = htons(port);
    if (!ip.empty()) {
        // A link-local address names its link by a zone, the interface's number: "fe80::1%3".
        const std::size_t zone = ip.find('%');
        // For "fe80::1%3" the address part is "fe80::1" and the scope id becomes 3. With no "%",
        // npos makes substr take the whole text and the scope id stays 0.
        const TIdBytes octets = TranslateStringToTInAddr(ip.substr(0, zone), ipVersion);
        std::memcpy(&record.sin6_addr, octets.data(), octets.size());
        if (zone != std::string::npos) {
            record.sin6_scope_id = ReadZone(ip.substr(zone + 1));
        }
    }
    return sizeof record;
}

void TIdStackBSDBase::ReadSockAddr(const sockaddr_storage& address, std::string& ip,
                                   std::uint16_t& port, TIdIPVersion& ipVersion) {
    if (address.ss_family == AF_INET) {
        const auto& record = reinterpret_cast<const sockaddr_in&>(address);
        const auto* octets = reinterpret_cast<const std::uint8_t*>(&record.sin_addr);
        ip = TranslateTInAddrToString(TIdBytes(octets, octets + 4), Id_IPv4);
        port = ntohs(record.sin_port);
        ipVersion = Id_IPv4;
    } else if (address.ss_family == AF_INET6) {
        const auto& record = reinterpret_cast<const sockaddr_in6&>(address);
        const auto* octets = reinterpret_cast<const std::uint8_t*>(&record.sin6_addr);
        ip = TranslateTInAddrToString(TIdBytes(octets, octets + 16), Id_IPv6);
        port = ntohs(record.sin6_port);
        ipVersion = Id_IPv6;
    } else {
        throw EIdIPVersionUnsupported();
    }
}

std::string TIdStackBSDBase::AnswerAddress(const sockaddr* address, std::size_t length,
                                           TIdIPVersion ipVersion) {
    sockaddr_storage record{};
    // The answer is copied into a zeroed record of full size so ReadSockAddr can read its family
    // and fields; a longer answer is cut to the record's size.
    std::memcpy(&record, address, std::min(length, sizeof record));
    std::string ip;
    std::uint16_t port = 0;
    // ReadSockAddr overwrites this version with the answer's own family, and the port it reads is
    // dropped.
    TIdIPVersion answerVersion = ipVersion;
    ReadSockAddr(record, ip, port, answerVersion);
    return ip;
}

TIdStackSocketHandle TIdStackBSDBase::WSSocket(int family, int socketType, int protocol) {
    return OsSocket(family, socketType, protocol);
}

int TIdStackBSDBase::WSGetSocketOption(TIdStackSocketHandle handle, int level, int name,
                                       void* value, socklen_t& length) {
    return OsGetSockOpt(handle, level, name, value, &length);
}

int TIdStackBSDBase::WSSetSocketOption(TIdStackSocketHandle handle, int level, int name,
                                       const void* value, socklen_t length) {
    return OsSetSockOpt(handle, level, name, value, length);
}

ssize_t TIdStackBSDBase::RecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size,
                                  int flags, sockaddr_storage& sender) {
    return OsRecvFrom(handle, data, size, flags, sender);
}

ssize_t TIdStackBSDBase::WSSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size,
                                  int flags, const std::string& ip, std::uint16_t port,
                                  TIdIPVersion ipVersion) {
    sockaddr_storage address;
    // The destination record is rebuilt for every datagram, so a bad address text raises before
    // anything is sent.
    const socklen_t length = FillSockAddr(address, ip, port, ipVersion);
    return OsSendTo(handle, data, size, flags, address, length);
}
