#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "transport/id_stack.h"

// The stack's logic common to every platform with BSD sockets, over the platform's raw calls.
// What differs between platforms (starting the socket library, the last error, name lookups, the
// protocol catalogue, closing) is left to the platform's stack.
class TIdStackBSDBase : public TIdStack {
  public:
    void Bind(TIdStackSocketHandle handle, const std::string& ip, std::uint16_t port,
              TIdIPVersion ipVersion) override;
    void GetSocketName(TIdStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                       TIdIPVersion& ipVersion) override;
    // Answers the lookup's "host not found" itself; other codes go to the common table.
    std::string WSTranslateSocketErrorMsg(int code) override;
    TIdStackSocketHandle NewSocketHandle(int socketType, int protocol,
                                         TIdIPVersion ipVersion) override;
    int GetSocketOption(TIdStackSocketHandle handle, int level, int name) override;
    void SetSocketOption(TIdStackSocketHandle handle, int level, int name, int value) override;
    int ReceiveFrom(TIdStackSocketHandle handle, TIdBytes& buffer, std::string& ip,
                    std::uint16_t& port, TIdIPVersion& ipVersion) override;
    int SendTo(TIdStackSocketHandle handle, const TIdBytes& buffer, int offset, int size,
               const std::string& ip, std::uint16_t port, TIdIPVersion ipVersion) override;

  protected:
    TIdStackBSDBase() = default;

    // Raw platform calls: each returns the platform's result, -1 on failure.
    TIdStackSocketHandle WSSocket(int family, int socketType, int protocol);
    int WSGetSocketOption(TIdStackSocketHandle handle, int level, int name, void* value,
                          socklen_t& length);
    int WSSetSocketOption(TIdStackSocketHandle handle, int level, int name, const void* value,
                          socklen_t length);
    ssize_t RecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                     sockaddr_storage& sender);
    ssize_t WSSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size, int flags,
                     const std::string& ip, std::uint16_t port, TIdIPVersion ipVersion);

    static int AddressFamily(TIdIPVersion ipVersion);
    // The interface number of a zone; anything but decimal digits raises the socket error 10022.
    std::uint32_t ReadZone(const std::string& zone);
    // A zero-filled address record of the version's family: the address (the any-address for
    // the empty text) and the port in network order; an IPv6 text may end in "%" and the number
    // of the interface whose link it is on. Returns the record's length.
    socklen_t FillSockAddr(sockaddr_storage& address, const std::string& ip, std::uint16_t port,
                           TIdIPVersion ipVersion);
    // Address text, port in host order and version of a record; any family but IPv4 and IPv6
    // raises EIdIPVersionUnsupported.
    void ReadSockAddr(const sockaddr_storage& address, std::string& ip, std::uint16_t& port,
                      TIdIPVersion& ipVersion);
    // The address text of a lookup's answer.
    std::string AnswerAddress(const sockaddr* address, std::size_t length, TIdIPVersion ipVersion);
};
