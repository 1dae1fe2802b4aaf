#include "transport/udp_listener_thread.h"

#include <algorithm>
#include <cstdint>

#include "transport/socket_handle.h"
#include "transport/udp_server.h"

TIdUDPListenerThread::TIdUDPListenerThread(TIdUDPServer& AOwner, TIdSocketHandle& ABinding)
    : TIdThread(true, std::string()), FBinding(ABinding), FServer(AOwner) {}

TIdUDPListenerThread::~TIdUDPListenerThread() {
    // The steps use the buffer and the binding: the thread must be over before they go.
    TerminateAndAwait();
}

void TIdUDPListenerThread::UDPRead() {
    FServer.NotifyUDPRead(*this, FBuffer, FBinding);
}

void TIdUDPListenerThread::UDPException() {
    FServer.NotifyUDPException(*this, FBinding, FCurrentException, *FCurrentExceptionClass);
}

void TIdUDPListenerThread::Stop() {
    FStoppedByOwner.store(true);
    TIdThread::Stop();
}

void TIdUDPListenerThread::RunStep() {
    try {
        // A failing wait ends the listener (its socket is gone), unless it was told to stop.
        if (!FBinding.Select(FAcceptWait)) {
            return;
        }
    } catch (...) {
        if (FStoppedByOwner.load()) {
            return;
        }
        throw;
    }
    try {
        ReceiveOne();
    } catch (...) {
        // The owner closing the socket under a receive is the stop it asked for, not a failure;
        // and the owner may be gone by now.
        if (FStoppedByOwner.load()) {
            return;
        }
        const TCaughtException caught = CaughtException();
        FCurrentException = caught.Message;
        FCurrentExceptionClass = caught.Class;
        Deliver(&TIdUDPListenerThread::UDPException);
    }
}

void TIdUDPListenerThread::ReceiveOne() {
    if (Stopped()) {
        return;
    }
    // A negative size offers no room: every datagram is then reported as too long, rather than
    // the resize failing again at every step.
    FBuffer.resize(static_cast<std::size_t>(std::max(FServer.BufferSize(), 0)));
    std::string ip;
    std::uint16_t port = 0;
    TIdIPVersion ipVersion = Id_IPv4;
    const int count = FBinding.RecvFrom(FBuffer, ip, port, ipVersion);
    if (count < 0) {
        return;
    }
    FBuffer.resize(static_cast<std::size_t>(count));
    FBinding.SetPeer(ip, port, ipVersion);
    Deliver(&TIdUDPListenerThread::UDPRead);
}

void TIdUDPListenerThread::Deliver(void (TIdUDPListenerThread::*call)()) {
    if (FServer.ThreadedEvent()) {
        (this->*call)();
    } else {
        Synchronize([this, call] { (this->*call)(); });
    }
}

void TIdUDPListenerThread::RunFinished() {
    if (!FStoppedByOwner.load()) {
        FBinding.CloseSocket();
    }
}
