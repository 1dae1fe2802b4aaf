#pragma once

#include "transport/id_stack_bsd.h"

// The stack on Linux: socket calls are linked directly, so nothing has to be started or loaded.
class TIdStackUnix : public TIdStackBSDBase {
  public:
    TIdStackUnix() = default;

    std::string AddressOfHost(const std::string& host, TIdIPVersion ipVersion) override;
    void Bind(TIdStackSocketHandle handle, const std::string& ip, std::uint16_t port,
              TIdIPVersion ipVersion) override;
    void ShutdownSocket(TIdStackSocketHandle handle) override;
    void CloseOSSocket(TIdStackSocketHandle handle) override;
    void GetSocketName(TIdStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                       TIdIPVersion& ipVersion) override;
    // errno as the Windows Sockets code of the same meaning.
    int WSGetLastError() override;
    // Answers the lookup's "host not found" itself; other codes go to the common table.
    std::string WSTranslateSocketErrorMsg(int code) override;
    // True when an IPv6 datagram socket can be created.
    bool SupportsIPv6() override;

  protected:
    TIdStackSocketHandle WSSocket(int family, int socketType, int protocol) override;
    int WSGetSocketOption(TIdStackSocketHandle handle, int level, int name, void* value,
                          socklen_t& length) override;
    int WSSetSocketOption(TIdStackSocketHandle handle, int level, int name, const void* value,
                          socklen_t length) override;
    ssize_t RecvFrom(TIdStackSocketHandle handle, void* data, std::size_t size, int flags,
                     sockaddr_storage& sender) override;
    ssize_t WSSendTo(TIdStackSocketHandle handle, const void* data, std::size_t size, int flags,
                     const std::string& ip, std::uint16_t port, TIdIPVersion ipVersion) override;
};
