#include "transport/udp_base.h"

#include "transport/id_stack.h"
#include "transport/socket_handle.h"

// Provides a UDP endpoint's activation and sending. Construction and destruction bracket a usage
// of the shared stack. SetActive either records the request while loading, or activates through
// Binding, or calls StopListening. Sends turn text into octets, resolve the host and send from
// Binding.
TIdUDPBase::TIdUDPBase(TIdComponent* owner) : TIdComponent(owner) {
    TIdStack::IncUsage();
}

TIdUDPBase::~TIdUDPBase() {
    TIdStack::DecUsage();
}

bool TIdUDPBase::Active() const {
    return FDsgnActive;
}

void TIdUDPBase::SetActive(bool value) {
    if (value == Active()) {
        return;
    }
    if (Loading()) {
        FDsgnActive = value;
    } else if (value) {
        // Called for its effect: reading Binding activates the endpoint.
        Binding();
    } else {
        StopListening();
    }
}

void TIdUDPBase::Loaded() {
    const bool requested = FDsgnActive;
    // Cleared first, or SetActive would find the value already equal and return. Example: a
    // requested true becomes false here, then SetActive(true) calls Binding.
    FDsgnActive = false;
    SetActive(requested);
}

void TIdUDPBase::SetBroadcastEnabled(bool value) {
    if (value == FBroadcastEnabled) {
        return;
    }
    FBroadcastEnabled = value;
    if (Active()) {
        ApplyBroadcastEnabled();
    }
}

void TIdUDPBase::Send(const std::string& host, std::uint16_t port, const std::u16string& data,
                      const IIdTextEncoding& encoding) {
    SendBuffer(host, port, TextToOctets(data, encoding));
}

void TIdUDPBase::SendBuffer(const std::string& host, std::uint16_t port, const TIdBytes& buffer) {
    SendBuffer(host, port, IPVersion(), buffer);
}

void TIdUDPBase::SendBuffer(const std::string& host, std::uint16_t port, TIdIPVersion ipVersion,
                            const TIdBytes& buffer) {
    // Resolving before Binding means a failed lookup raises before anything is opened.
    const std::string ip = TIdStack::SharedStack()->ResolveHost(host, ipVersion);
    Binding()->SendTo(ip, port, buffer, ipVersion);
}
