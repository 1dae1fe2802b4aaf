#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "transport/id_bytes.h"
#include "transport/id_exception.h"
#include "transport/ip_version.h"
#include "transport/platform_socket.h"
#include "transport/socket_list.h"

class TIdSocketHandles;

// One binding: an OS datagram socket with its local address and the sender of the last datagram
// received. Needs the shared stack (a transport component holds a usage of it).
//
// Once the socket is closed, Bind, RecvFrom, SendTo and the broadcast switch raise EIdNotASocket
// (10038), and Select finds an empty wait set (10022).
//
// Threads: the owner allocates, binds, sends and closes; one listener selects and receives at the
// same time. CloseSocket may run while the listener waits: it wakes the wait at once, and the OS
// socket's number goes back to the system only once no thread is inside a call on it any more.
class TIdSocketHandle {
  public:
    // Port starts as the collection's default port (0 without collection).
    explicit TIdSocketHandle(TIdSocketHandles* collection = nullptr);
    ~TIdSocketHandle();  // closes the socket
    TIdSocketHandle(const TIdSocketHandle&) = delete;
    TIdSocketHandle& operator=(const TIdSocketHandle&) = delete;

    // Copies IP, Port, PeerIP, PeerPort and IPVersion.
    void Assign(const TIdSocketHandle& source);

    // Closes the binding's socket if any, then attaches a new socket of IPVersion.
    void AllocateSocket(int socketType = SOCK_DGRAM, int protocol = 0);
    // Sets the reuse option and the receive buffer's size, binds to IP and Port (or a port of the
    // client range, highest first) and reads back the local address into IP, Port and IPVersion.
    void Bind();
    // True when a datagram is waiting; timeoutMs -2 waits without limit, 0 only polls.
    bool Select(int timeoutMs);
    // One datagram into the front of `buffer`, whose size is the room offered; returns its size.
    int RecvFrom(TIdBytes& buffer, std::string& ip, std::uint16_t& port, TIdIPVersion& ipVersion);
    void SetPeer(const std::string& ip, std::uint16_t port, TIdIPVersion ipVersion);
    // Sends all the octets as one datagram to an IP literal.
    void SendTo(const std::string& ip, std::uint16_t port, const TIdBytes& buffer,
                TIdIPVersion ipVersion);
    // Does nothing without a socket; IP, Port, PeerIP, PeerPort, IPVersion and BroadcastEnabled
    // keep their values.
    void CloseSocket();

    bool BroadcastEnabled() const { return FBroadcastEnabled; }
    // Applied to the socket when the value changes while a socket is attached, and to every
    // socket attached afterwards.
    void SetBroadcastEnabled(bool value);
    std::uint16_t ClientPortMin() const { return FClientPortMin; }
    void SetClientPortMin(std::uint16_t value) { FClientPortMin = value; }
    std::uint16_t ClientPortMax() const { return FClientPortMax; }
    void SetClientPortMax(std::uint16_t value) { FClientPortMax = value; }
    std::string IP() const { return FIP; }
    void SetIP(const std::string& value) { FIP = value; }
    TIdIPVersion IPVersion() const { return FIPVersion; }
    // Refused with EIdCannotSetIPVersionWhenConnected while a socket is attached.
    void SetIPVersion(TIdIPVersion value);
    std::uint16_t Port() const { return FPort; }
    void SetPort(std::uint16_t value) { FPort = value; }
    TIdReuseSocket ReuseSocket() const { return FReuseSocket; }
    void SetReuseSocket(TIdReuseSocket value) { FReuseSocket = value; }
    // Octets the system may hold for datagrams not yet received, applied by Bind; 0 (the
    // default) keeps the system's own size. The system caps it (net.core.rmem_max on Linux).
    int ReceiveBufferSize() const { return FReceiveBufferSize; }
    void SetReceiveBufferSize(int value) { FReceiveBufferSize = value; }

    TIdStackSocketHandle Handle() const { return FHandle.load(); }
    bool HandleAllocated() const { return FHandleAllocated.load(); }
    std::string PeerIP() const { return FPeerIP; }
    std::uint16_t PeerPort() const { return FPeerPort; }
    int SocketType() const { return FSocketType.load(); }

  private:
    class TOSSocket;

    void AttachSocket(std::shared_ptr<TOSSocket> socket);
    // The attached socket kept open for the duration of one call, or null.
    std::shared_ptr<TOSSocket> Lease() const;
    // The same for a call that needs the socket: a closed binding raises EIdNotASocket (10038).
    std::shared_ptr<TOSSocket> OpenLease() const;
    // The socket's number, or the invalid-socket value for null.
    static TIdStackSocketHandle HandleOf(const std::shared_ptr<TOSSocket>& socket);
    // Nothing when bound, else the system's failure.
    std::optional<EIdSocketError> BindToPort(std::uint16_t port);
    bool BindInPortRange();
    void ApplyBroadcastFlag(bool enabled);

    std::uint16_t FClientPortMin = 0;
    std::uint16_t FClientPortMax = 0;
    std::atomic<TIdStackSocketHandle> FHandle{Id_INVALID_SOCKET};
    std::atomic<bool> FHandleAllocated{false};
    std::string FIP;
    std::string FPeerIP;
    std::uint16_t FPort = 0;
    std::uint16_t FPeerPort = 0;
    TIdSocketList FReadSocketList;
    std::atomic<int> FSocketType{0};
    TIdIPVersion FIPVersion = Id_IPv4;
    std::recursive_mutex FConnectionHandle;  // close lock, taken before the wait-set lock
    bool FBroadcastEnabled = false;
    TIdReuseSocket FReuseSocket = rsOSDependent;
    int FReceiveBufferSize = 0;
    mutable std::mutex FSocketLock;  // guards FSocket only; no other lock is taken under it
    std::shared_ptr<TOSSocket> FSocket;
};

// The bindings of an endpoint; items keep their address for their whole life.
class TIdSocketHandles {
  public:
    TIdSocketHandles() = default;
    TIdSocketHandles(const TIdSocketHandles&) = delete;
    TIdSocketHandles& operator=(const TIdSocketHandles&) = delete;

    // Appends a binding whose Port is DefaultPort.
    TIdSocketHandle* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises std::out_of_range for an index outside 0..Count()-1.
    TIdSocketHandle* Items(int index) const;
    TIdSocketHandle* operator[](int index) const { return Items(index); }
    // Copies `value` into the binding at `index`.
    void SetItem(int index, const TIdSocketHandle& value);
    // Replaces every binding by a copy of the source's.
    void Assign(const TIdSocketHandles& source);
    void Clear();
    // Searching from the last binding to the first; null when none holds that socket.
    TIdSocketHandle* BindingByHandle(TIdStackSocketHandle handle) const;

    std::uint16_t DefaultPort() const { return FDefaultPort; }
    void SetDefaultPort(std::uint16_t value) { FDefaultPort = value; }

  private:
    std::uint16_t FDefaultPort = 0;
    std::vector<std::unique_ptr<TIdSocketHandle>> FItems;
};
