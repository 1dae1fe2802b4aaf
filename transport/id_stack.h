#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transport/id_bytes.h"
#include "transport/ip_version.h"
#include "transport/platform_socket.h"

class TIdStack;

// Makes the platform's stack; IncUsage calls it when the first transport component appears.
using TIdStackClass = std::unique_ptr<TIdStack> (*)();

// The stack class of the platform the program is built for.
std::unique_ptr<TIdStack> NewPlatformStack();

// The process-wide socket stack: wraps the platform's socket calls and turns each failure into an
// EIdException descendant with a French message. It keeps no state that changes after its
// creation, so every thread may use it without a lock while the usage count is above zero.
class TIdStack {
  public:
    virtual ~TIdStack() = default;
    TIdStack(const TIdStack&) = delete;
    TIdStack& operator=(const TIdStack&) = delete;

    // Usage count of the transport components, under a process-wide lock: the first IncUsage
    // creates the stack, the DecUsage that brings the count back to 0 frees it.
    static void IncUsage();
    static void DecUsage();
    // The stack, or null while no transport component exists.
    static TIdStack* SharedStack();
    // Registers the class IncUsage creates (the platform's unless replaced; null: none) and
    // returns the one registered before.
    static TIdStackClass SetStackClass(TIdStackClass stackClass);

    // A destination text as an IP literal: "LOCALHOST" in any case is the loopback address, an IP
    // literal is returned unchanged, anything else is looked up.
    std::string ResolveHost(const std::string& host, TIdIPVersion ipVersion);
    // The same, with every address a looked-up name has, in the resolver's order.
    std::vector<std::string> ResolveHostAddresses(const std::string& host, TIdIPVersion ipVersion);
    // Four integers from 0 to 255 separated by "." (each read like the runtime reads an integer).
    static bool IsIP(const std::string& text);
    // 4 octets for Id_IPv4, 16 for Id_IPv6, network order. A text that is no IP literal of the
    // version raises socket error 10022.
    TIdBytes TranslateStringToTInAddr(const std::string& ip, TIdIPVersion ipVersion);
    // Dotted decimal, or eight upper-case hexadecimal groups never shortened. An address of the
    // wrong length raises socket error 10022.
    std::string TranslateTInAddrToString(const TIdBytes& address, TIdIPVersion ipVersion);

    // The first of AddressesOfHost.
    std::string AddressOfHost(const std::string& host, TIdIPVersion ipVersion);
    // Every address of the version that the system's resolver gives for `host`, in its order (at
    // least one); a failed lookup raises.
    virtual std::vector<std::string> AddressesOfHost(const std::string& host,
                                                     TIdIPVersion ipVersion) = 0;
    virtual void Bind(TIdStackSocketHandle handle, const std::string& ip, std::uint16_t port,
                      TIdIPVersion ipVersion) = 0;
    // Disconnecting a socket is two steps: the first wakes every thread waiting on the socket at
    // once, the second gives the socket back to the system once no thread is inside a call on it
    // any more. Both results are ignored.
    virtual void ShutdownSocket(TIdStackSocketHandle handle) = 0;
    virtual void CloseOSSocket(TIdStackSocketHandle handle) = 0;
    virtual void GetSocketName(TIdStackSocketHandle handle, std::string& ip, std::uint16_t& port,
                               TIdIPVersion& ipVersion) = 0;
    // The calling thread's last socket error as a Windows Sockets code.
    virtual int WSGetLastError() = 0;
    // "Erreur de socket n° %d\r\n%s" with the code and its text (empty when unknown).
    virtual std::string WSTranslateSocketErrorMsg(int code);
    // EIdNotASocket for 10038, EIdSocketError for any other code.
    [[noreturn]] void RaiseSocketError(int code);
    virtual TIdStackSocketHandle NewSocketHandle(int socketType, int protocol,
                                                 TIdIPVersion ipVersion) = 0;
    virtual int GetSocketOption(TIdStackSocketHandle handle, int level, int name) = 0;
    virtual void SetSocketOption(TIdStackSocketHandle handle, int level, int name, int value) = 0;
    // One datagram into the front of `buffer` (its size is the room); returns the octet count.
    virtual int ReceiveFrom(TIdStackSocketHandle handle, TIdBytes& buffer, std::string& ip,
                            std::uint16_t& port, TIdIPVersion& ipVersion) = 0;
    // Sends buffer[offset..] (at most `size` octets when size >= 0) as one datagram; returns the
    // count sent. An empty range sends an empty datagram.
    virtual int SendTo(TIdStackSocketHandle handle, const TIdBytes& buffer, int offset, int size,
                       const std::string& ip, std::uint16_t port, TIdIPVersion ipVersion) = 0;
    // Asks the platform at every call.
    virtual bool SupportsIPv6() = 0;

    // -1 raises the last socket error; any other result is returned.
    int CheckForSocketError(int result);
    [[noreturn]] void RaiseLastSocketError();

  protected:
    TIdStack() = default;
};
