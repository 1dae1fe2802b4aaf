#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "transport/id_bytes.h"
#include "transport/udp_base.h"
#include "transport/udp_listener_thread.h"

class TIdSocketHandle;
class TIdSocketHandles;
class TIdUDPServer;

// Receive buffer of each binding's socket, in octets: while a handler runs, every reply to one
// broadcast that arrives meanwhile waits there, thousands of small datagrams on a large network.
// The system caps it without privileges (net.core.rmem_max on Linux).
inline constexpr int kUDPServerReceiveBufferSize = 4 * 1024 * 1024;

// Makes the listener of one binding, created suspended.
using TIdUDPListenerThreadClass = std::function<std::unique_ptr<TIdUDPListenerThread>(
    TIdUDPServer& AOwner, TIdSocketHandle& ABinding)>;

// The UDP endpoint: one socket per binding, one listener thread per binding, and every datagram
// that arrives on any binding handed to OnUDPRead. Sends leave from binding 0, so replies come back
// to a socket it listens on.
//
// Activating with no bindings adds one IPv4 binding on DefaultPort and, where the platform offers
// IPv6, one IPv6 binding; each is bound to every local address. Every binding's ReceiveBufferSize
// becomes kUDPServerReceiveBufferSize at activation, before OnBeforeBind. Listeners are named
// after the endpoint: "<Name> Listener #1", "#2", ...
//
// Threads: every operation is the window thread's. With ThreadedEvent false (the default) the
// handlers run on the window thread through the hand-over, which the window thread runs when woken,
// when idle and while it waits for a thread; with ThreadedEvent true they run on the listeners.
// Set the handlers and change the bindings only while inactive: the listeners use them unlocked.
class TIdUDPServer : public TIdUDPBase {
  public:
    explicit TIdUDPServer(TIdComponent* owner = nullptr);
    // Deactivates first, then closes the bindings.
    ~TIdUDPServer() override;

    // An activation requested while loading, or binding 0's socket open.
    bool Active() const override;
    // Binding 0 while active; activates an inactive endpoint. Raises the socket layer's error when
    // a binding cannot be opened or bound, after closing the bindings opened before it.
    TIdSocketHandle* Binding() override;
    TIdSocketHandles& Bindings() { return *FBindings; }
    // Port of every binding created afterwards.
    std::uint16_t DefaultPort() const;
    void SetDefaultPort(std::uint16_t value);
    bool ThreadedEvent() const { return FThreadedEvent.load(); }
    void SetThreadedEvent(bool value) { FThreadedEvent.store(value); }
    const TIdUDPListenerThreadClass& ThreadClass() const { return FThreadClass; }
    void SetThreadClass(TIdUDPListenerThreadClass value) { FThreadClass = std::move(value); }

    // For each binding after its socket is opened and before it is bound.
    std::function<void(TIdSocketHandle& AHandle)> OnBeforeBind;
    // Once all bindings are bound, before any listener starts.
    std::function<void(TIdUDPServer& Sender)> OnAfterBind;
    // Once per datagram; AData is valid for the call only, ABinding names the sender.
    std::function<void(TIdUDPListenerThread& AThread, const TIdBytes& AData,
                       TIdSocketHandle& ABinding)>
        OnUDPRead;
    // Once per failed receive and per OnUDPRead that raised. When it raises itself, the listener
    // ends.
    std::function<void(TIdUDPListenerThread& AThread, TIdSocketHandle& ABinding,
                       const std::string& AMessage, const std::type_info& AExceptionClass)>
        OnUDPException;

  protected:
    // Stops the listeners one at a time, in binding order, each finished before the next; queued
    // hand-overs keep running meanwhile. A handler may deactivate or destroy the endpoint: its own
    // listener then finishes once the handler returns, the others before this returns.
    void StopListening() override;
    void ApplyBroadcastEnabled() override;
    virtual void NotifyBeforeBind(TIdSocketHandle& ABinding);
    virtual void NotifyAfterBind();
    virtual void NotifyUDPException(TIdUDPListenerThread& AThread, TIdSocketHandle& ABinding,
                                    const std::string& AMessage,
                                    const std::type_info& AExceptionClass);
    virtual void NotifyUDPRead(TIdUDPListenerThread& AThread, const TIdBytes& AData,
                               TIdSocketHandle& ABinding);

  private:
    friend class TIdUDPListenerThread;

    void AddDefaultBindings();
    void BindAll();
    void StartListeners();

    std::unique_ptr<TIdSocketHandles> FBindings;
    TIdSocketHandle* FCurrentBinding = nullptr;
    std::mutex FListenerThreadsLock;  // the window thread's only; held for a whole deactivation
    std::vector<std::unique_ptr<TIdUDPListenerThread>> FListenerThreads;
    bool FStoppingListeners = false;
    TIdUDPListenerThreadClass FThreadClass;
    std::atomic<bool> FThreadedEvent{false};
};
