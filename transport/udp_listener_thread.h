#pragma once

#include <atomic>
#include <string>
#include <typeinfo>

#include "transport/id_bytes.h"
#include "transport/id_thread.h"

class TIdSocketHandle;
class TIdUDPServer;

// Longest wait of a listener for its socket to become readable, in milliseconds: a stopped
// listener whose socket is not closed notices the stop within this time.
inline constexpr int kListenerAcceptWaitMs = 1000;

// Listens on one binding of an endpoint: waits for a datagram, receives it into its own buffer,
// records the sender in the binding and hands the datagram to the endpoint's OnUDPRead, through
// the window thread unless the endpoint's ThreadedEvent is set. A failed receive and a handler
// that raises are reported through OnUDPException the same way; the listener goes on. Once its
// owner has stopped it, it reports nothing more.
//
// Created suspended by the endpoint, which names, starts, stops and frees it. The binding and the
// endpoint outlive it, except when the endpoint is stopped from inside this listener's own
// handler: once stopped, the listener no longer touches either, and is left to free itself.
class TIdUDPListenerThread : public TIdThread {
  public:
    TIdUDPListenerThread(TIdUDPServer& AOwner, TIdSocketHandle& ABinding);
    ~TIdUDPListenerThread() override;

    // Also records that the owner, who closes the binding's socket, asked for the stop.
    void Stop() override;

    int AcceptWait() const { return FAcceptWait; }
    // Set before Start.
    void SetAcceptWait(int value) { FAcceptWait = value; }
    TIdSocketHandle& Binding() const { return FBinding; }
    TIdUDPServer& Server() const { return FServer; }

    // The calls handed over: the endpoint's NotifyUDPRead with the current datagram, and its
    // NotifyUDPException with the failure being reported.
    void UDPRead();
    void UDPException();

  protected:
    void RunStep() override;
    // Closes the binding's socket once the loop of steps has ended by itself; when its owner
    // stopped it, the owner has closed the socket and may already have opened another.
    void RunFinished() override;

  private:
    void ReceiveOne();
    void Deliver(void (TIdUDPListenerThread::*call)());

    TIdSocketHandle& FBinding;
    int FAcceptWait = kListenerAcceptWaitMs;
    TIdBytes FBuffer;  // during a hand-over: exactly the current datagram
    std::string FCurrentException;
    const std::type_info* FCurrentExceptionClass = nullptr;
    TIdUDPServer& FServer;
    std::atomic<bool> FStoppedByOwner{false};
};
