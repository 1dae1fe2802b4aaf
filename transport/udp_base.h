#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "transport/component.h"
#include "transport/id_bytes.h"
#include "transport/ip_version.h"
#include "transport/text_encoding.h"

class TIdSocketHandle;

// Receive buffer capacity of each listener, in octets, until BufferSize is set.
inline constexpr int kUDPDefaultBufferSize = 8192;

// A UDP endpoint: its settings, its activation and its sending. The concrete endpoint says what
// the current binding is and how it listens. Holds a usage of the shared socket stack for its whole
// life. Its operations are the window thread's.
class TIdUDPBase : public TIdComponent {
  public:
    // Raises the stack's error when the socket stack cannot be created.
    explicit TIdUDPBase(TIdComponent* owner = nullptr);
    ~TIdUDPBase() override;

    // While loading, an activation requested reads back as true though nothing is open yet.
    virtual bool Active() const;
    // While loading, only records the request, carried out at EndLoading.
    void SetActive(bool value);
    // The binding sends leave from; reading it activates an inactive endpoint.
    virtual TIdSocketHandle* Binding() = 0;

    // Read by the listeners before every receive, so a change applies from the next datagram on.
    int BufferSize() const { return FBufferSize.load(); }
    void SetBufferSize(int value) { FBufferSize.store(value); }
    bool BroadcastEnabled() const { return FBroadcastEnabled; }
    // Applied to every binding at once while active, else at the end of the next activation.
    void SetBroadcastEnabled(bool value);
    // IP version with which sends resolve and address their destination.
    TIdIPVersion IPVersion() const { return FIPVersion; }
    void SetIPVersion(TIdIPVersion value) { FIPVersion = value; }
    // Copied into every binding at activation unless rsOSDependent.
    TIdReuseSocket ReuseSocket() const { return FReuseSocket; }
    void SetReuseSocket(TIdReuseSocket value) { FReuseSocket = value; }

    // Sends the whole text as one datagram, in the octets that `encoding` gives it.
    void Send(const std::string& host, std::uint16_t port, const std::u16string& data,
              const IIdTextEncoding& encoding);
    // Sends the octets as one datagram from Binding to `host` resolved with IPVersion; resolves
    // before activating, so a host that cannot be resolved leaves an inactive endpoint inactive.
    void SendBuffer(const std::string& host, std::uint16_t port, const TIdBytes& buffer);
    void SendBuffer(const std::string& host, std::uint16_t port, TIdIPVersion ipVersion,
                    const TIdBytes& buffer);

  protected:
    void Loaded() override;
    virtual void StopListening() {}
    virtual void ApplyBroadcastEnabled() {}

  private:
    std::atomic<int> FBufferSize{kUDPDefaultBufferSize};
    bool FDsgnActive = false;
    TIdReuseSocket FReuseSocket = rsOSDependent;
    TIdIPVersion FIPVersion = Id_IPv4;
    bool FBroadcastEnabled = false;
};
