#include "transport/udp_server.h"

#include "transport/id_stack.h"
#include "transport/platform_socket.h"
#include "transport/socket_handle.h"

TIdUDPServer::TIdUDPServer(TIdComponent* owner)
    : TIdUDPBase(owner),
      FBindings(std::make_unique<TIdSocketHandles>()),
      FThreadClass([](TIdUDPServer& server, TIdSocketHandle& binding) {
          return std::make_unique<TIdUDPListenerThread>(server, binding);
      }) {}

TIdUDPServer::~TIdUDPServer() {
    SetActive(false);
    // Listeners may remain although the endpoint reads inactive (binding 0's listener ended by
    // itself): they use the bindings, so they go first.
    StopListening();
    FBindings.reset();
}

bool TIdUDPServer::Active() const {
    return TIdUDPBase::Active() ||
           (FCurrentBinding != nullptr && FCurrentBinding->HandleAllocated());
}

std::uint16_t TIdUDPServer::DefaultPort() const {
    return FBindings->DefaultPort();
}

void TIdUDPServer::SetDefaultPort(std::uint16_t value) {
    FBindings->SetDefaultPort(value);
}

TIdSocketHandle* TIdUDPServer::Binding() {
    if (FCurrentBinding != nullptr) {
        return FCurrentBinding;
    }
    if (FBindings->Count() == 0) {
        AddDefaultBindings();
    }
    BindAll();
    NotifyAfterBind();
    StartListeners();
    FCurrentBinding = FBindings->Items(0);
    ApplyBroadcastEnabled();
    return FCurrentBinding;
}

void TIdUDPServer::AddDefaultBindings() {
    FBindings->Add();
    if (TIdStack::SharedStack()->SupportsIPv6()) {
        FBindings->Add()->SetIPVersion(Id_IPv6);
    }
}

void TIdUDPServer::BindAll() {
    for (int i = 0; i < FBindings->Count(); ++i) {
        TIdSocketHandle& binding = *FBindings->Items(i);
        try {
            binding.AllocateSocket(SOCK_DGRAM, 0);
            binding.SetReceiveBufferSize(kUDPServerReceiveBufferSize);
            if (ReuseSocket() != rsOSDependent) {
                binding.SetReuseSocket(ReuseSocket());
            }
            NotifyBeforeBind(binding);
            binding.Bind();
        } catch (...) {
            for (int j = i - 1; j >= 0; --j) {
                FBindings->Items(j)->CloseSocket();
            }
            throw;
        }
    }
}

void TIdUDPServer::StartListeners() {
    const int count = FBindings->Count();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<TIdUDPListenerThread> listener = FThreadClass(*this, *FBindings->Items(i));
        listener->SetName(Name() + " Listener #" + std::to_string(i + 1));
        TIdUDPListenerThread& started = *listener;
        {
            std::lock_guard lock(FListenerThreadsLock);
            FListenerThreads.push_back(std::move(listener));
        }
        started.Start();
    }
}

void TIdUDPServer::StopListening() {
    // A handler run while the listeners are being stopped may ask again: the stop under way
    // already does it.
    if (FStoppingListeners) {
        return;
    }
    FStoppingListeners = true;
    try {
        std::lock_guard lock(FListenerThreadsLock);
        while (!FListenerThreads.empty()) {
            TIdUDPListenerThread& listener = *FListenerThreads.front();
            listener.Stop();
            // Wakes the listener's wait at once instead of after its AcceptWait.
            listener.Binding().CloseSocket();
            if (listener.CanWaitFor()) {
                listener.WaitFor();
            } else {
                // Stopped from inside this listener's own handler: it finishes once the handler
                // returns, touching neither this endpoint nor its binding any more.
                TThread::FreeWhenFinished(std::move(FListenerThreads.front()));
            }
            FListenerThreads.erase(FListenerThreads.begin());
        }
    } catch (...) {
        FStoppingListeners = false;
        throw;
    }
    FStoppingListeners = false;
    FCurrentBinding = nullptr;
}

void TIdUDPServer::ApplyBroadcastEnabled() {
    if (FCurrentBinding == nullptr) {
        return;
    }
    for (int i = 0; i < FBindings->Count(); ++i) {
        FBindings->Items(i)->SetBroadcastEnabled(BroadcastEnabled());
    }
}

void TIdUDPServer::NotifyBeforeBind(TIdSocketHandle& ABinding) {
    if (OnBeforeBind) {
        OnBeforeBind(ABinding);
    }
}

void TIdUDPServer::NotifyAfterBind() {
    if (OnAfterBind) {
        OnAfterBind(*this);
    }
}

void TIdUDPServer::NotifyUDPException(TIdUDPListenerThread& AThread, TIdSocketHandle& ABinding,
                                      const std::string& AMessage,
                                      const std::type_info& AExceptionClass) {
    // Called through a copy: the handler may destroy this endpoint, and with it OnUDPException.
    if (const auto handler = OnUDPException) {
        handler(AThread, ABinding, AMessage, AExceptionClass);
    }
}

void TIdUDPServer::NotifyUDPRead(TIdUDPListenerThread& AThread, const TIdBytes& AData,
                                 TIdSocketHandle& ABinding) {
    // Called through a copy: the handler may destroy this endpoint, and with it OnUDPRead.
    if (const auto handler = OnUDPRead) {
        handler(AThread, AData, ABinding);
    }
}
