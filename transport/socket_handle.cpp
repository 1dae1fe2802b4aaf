#include "transport/socket_handle.h"

#include <exception>
#include <utility>

#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/socket_error.h"

// Owns one OS socket's number. Every call on the socket holds a lease (a reference), so the
// number returns to the system only after the last call has ended: a number the system hands
// out again meanwhile is never waited on or read by a thread that still holds the old one. Windows
// is the exception: only closing wakes a waiting thread there, so the close cannot wait (see
// TIdStackWindows::ShutdownSocket).
class TIdSocketHandle::TOSSocket {
  public:
    explicit TOSSocket(TIdStackSocketHandle handle) : FHandle(handle) {}
    ~TOSSocket() { TIdStack::SharedStack()->CloseOSSocket(FHandle); }
    TOSSocket(const TOSSocket&) = delete;
    TOSSocket& operator=(const TOSSocket&) = delete;

    TIdStackSocketHandle Handle() const { return FHandle; }

  private:
    const TIdStackSocketHandle FHandle;
};

TIdStackSocketHandle TIdSocketHandle::HandleOf(const std::shared_ptr<TOSSocket>& socket) {
    return socket ? socket->Handle() : Id_INVALID_SOCKET;
}

TIdSocketHandle::TIdSocketHandle(TIdSocketHandles* collection)
    : FPort(collection != nullptr ? collection->DefaultPort() : 0) {}

TIdSocketHandle::~TIdSocketHandle() {
    CloseSocket();
}

void TIdSocketHandle::Assign(const TIdSocketHandle& source) {
    FIP = source.FIP;
    FPort = source.FPort;
    FPeerIP = source.FPeerIP;
    FPeerPort = source.FPeerPort;
    FIPVersion = source.FIPVersion;
}

void TIdSocketHandle::AllocateSocket(int socketType, int protocol) {
    const std::lock_guard<std::recursive_mutex> closeLock(FConnectionHandle);
    CloseSocket();
    const TIdStackSocketHandle handle =
        TIdStack::SharedStack()->NewSocketHandle(socketType, protocol, FIPVersion);
    AttachSocket(std::make_shared<TOSSocket>(handle));
    // A new socket starts with broadcast off: it gets the binding's value, which therefore never
    // reads true for a socket without the option.
    if (FBroadcastEnabled) {
        ApplyBroadcastFlag(true);
    }
}

void TIdSocketHandle::AttachSocket(std::shared_ptr<TOSSocket> socket) {
    const TIdStackSocketHandle previous = FHandle.load();
    if (previous != Id_INVALID_SOCKET) {
        FReadSocketList.Remove(previous);
    }
    const TIdStackSocketHandle handle = HandleOf(socket);
    {
        // The previous socket leaves with `socket` at the end of this function, outside the lock.
        const std::lock_guard<std::mutex> lock(FSocketLock);
        std::swap(FSocket, socket);
    }
    FHandle.store(handle);
    FHandleAllocated.store(handle != Id_INVALID_SOCKET);
    if (handle == Id_INVALID_SOCKET) {
        FSocketType.store(0);
        return;
    }
    FReadSocketList.Add(handle);
    FSocketType.store(TIdStack::SharedStack()->GetSocketOption(handle, SOL_SOCKET, SO_TYPE));
}

std::shared_ptr<TIdSocketHandle::TOSSocket> TIdSocketHandle::Lease() const {
    const std::lock_guard<std::mutex> lock(FSocketLock);
    return FSocket;
}

std::shared_ptr<TIdSocketHandle::TOSSocket> TIdSocketHandle::OpenLease() const {
    auto socket = Lease();
    if (!socket) {
        // What the platform says of a call on a socket handle that was closed.
        TIdStack::SharedStack()->RaiseSocketError(Id_WSAENOTSOCK);
    }
    return socket;
}

void TIdSocketHandle::Bind() {
    const auto socket = OpenLease();
    TIdStack* stack = TIdStack::SharedStack();
    stack->SetSocketOption(HandleOf(socket), SOL_SOCKET, SO_REUSEADDR,
                           FReuseSocket == rsTrue ? 1 : 0);
    if (FReceiveBufferSize > 0) {
        stack->SetSocketOption(HandleOf(socket), SOL_SOCKET, SO_RCVBUF, FReceiveBufferSize);
    }
    if (FPort == 0 && FClientPortMin != 0 && FClientPortMax != 0) {
        if (FClientPortMin > FClientPortMax) {
            throw EIdInvalidPortRange(FClientPortMin, FClientPortMax);
        }
        if (!BindInPortRange()) {
            throw EIdCanNotBindPortInRange(FClientPortMin, FClientPortMax);
        }
    } else if (const std::optional<EIdSocketError> failure = BindToPort(FPort)) {
        throw EIdCouldNotBindSocket(*failure);
    }
}

bool TIdSocketHandle::BindInPortRange() {
    for (int port = FClientPortMax; port >= FClientPortMin; --port) {
        if (!BindToPort(static_cast<std::uint16_t>(port))) {
            return true;
        }
    }
    return false;
}

std::optional<EIdSocketError> TIdSocketHandle::BindToPort(std::uint16_t port) {
    const auto socket = Lease();
    TIdStack* stack = TIdStack::SharedStack();
    std::string ip;
    std::uint16_t boundPort = 0;
    TIdIPVersion ipVersion = FIPVersion;
    try {
        stack->Bind(HandleOf(socket), FIP, port, FIPVersion);
        stack->GetSocketName(HandleOf(socket), ip, boundPort, ipVersion);
    } catch (const EIdSocketError& e) {
        return e;
    } catch (const std::exception& e) {
        return EIdSocketError(0, e.what());  // not the system's: an address it cannot take
    }
    FIP = ip;
    FPort = boundPort;
    FIPVersion = ipVersion;
    return std::nullopt;
}

bool TIdSocketHandle::Select(int timeoutMs) {
    // Keeps the socket's number from being reused while the wait may still hold it.
    const auto socket = Lease();
    return FReadSocketList.SelectRead(timeoutMs);
}

int TIdSocketHandle::RecvFrom(TIdBytes& buffer, std::string& ip, std::uint16_t& port,
                              TIdIPVersion& ipVersion) {
    const auto socket = OpenLease();
    return TIdStack::SharedStack()->ReceiveFrom(HandleOf(socket), buffer, ip, port, ipVersion);
}

void TIdSocketHandle::SetPeer(const std::string& ip, std::uint16_t port, TIdIPVersion ipVersion) {
    FPeerIP = ip;
    FPeerPort = port;
    FIPVersion = ipVersion;
}

void TIdSocketHandle::SendTo(const std::string& ip, std::uint16_t port, const TIdBytes& buffer,
                             TIdIPVersion ipVersion) {
    const auto socket = OpenLease();
    TIdStack::SharedStack()->SendTo(HandleOf(socket), buffer, 0, -1, ip, port, ipVersion);
}

void TIdSocketHandle::CloseSocket() {
    if (!FHandleAllocated.load()) {
        return;
    }
    // The owner and the listener (when it finishes) may both close; one of them does.
    const std::lock_guard<std::recursive_mutex> closeLock(FConnectionHandle);
    if (!FHandleAllocated.load()) {
        return;
    }
    FHandleAllocated.store(false);
    // Out of the wait set and the leases first: no wait or read begun from now on takes the
    // number, which Windows hands out again the moment it is closed. The lease held here keeps
    // the number until the stack's first step is done.
    const auto socket = Lease();
    AttachSocket(nullptr);
    // The stack's first step wakes a listener waiting on the socket at once; the number itself
    // goes back to the system with the last lease, where the system lets a close wait that long.
    TIdStack::SharedStack()->ShutdownSocket(HandleOf(socket));
}

void TIdSocketHandle::SetBroadcastEnabled(bool value) {
    if (value == FBroadcastEnabled) {
        return;
    }
    FBroadcastEnabled = value;
    if (HandleAllocated()) {
        ApplyBroadcastFlag(value);
    }
}

void TIdSocketHandle::ApplyBroadcastFlag(bool enabled) {
    const auto socket = OpenLease();
    TIdStack::SharedStack()->SetSocketOption(HandleOf(socket), SOL_SOCKET, SO_BROADCAST,
                                             enabled ? 1 : 0);
}

void TIdSocketHandle::SetIPVersion(TIdIPVersion value) {
    if (value == FIPVersion) {
        return;
    }
    if (HandleAllocated()) {
        throw EIdCannotSetIPVersionWhenConnected();
    }
    FIPVersion = value;
}

TIdSocketHandle* TIdSocketHandles::Add() {
    FItems.push_back(std::make_unique<TIdSocketHandle>(this));
    return FItems.back().get();
}

TIdSocketHandle* TIdSocketHandles::Items(int index) const {
    return FItems.at(static_cast<std::size_t>(index)).get();
}

void TIdSocketHandles::SetItem(int index, const TIdSocketHandle& value) {
    Items(index)->Assign(value);
}

void TIdSocketHandles::Assign(const TIdSocketHandles& source) {
    if (&source == this) {
        return;
    }
    Clear();
    for (const auto& item : source.FItems) {
        Add()->Assign(*item);
    }
}

void TIdSocketHandles::Clear() {
    FItems.clear();
}

TIdSocketHandle* TIdSocketHandles::BindingByHandle(TIdStackSocketHandle handle) const {
    for (auto item = FItems.rbegin(); item != FItems.rend(); ++item) {
        if ((*item)->Handle() == handle) {
            return item->get();
        }
    }
    return nullptr;
}
