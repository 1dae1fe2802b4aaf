#pragma once

#include "tests/transport/raw_socket.h"
#include "tests/transport/udp_peer.h"
#include "transport/id_bytes.h"
#include "transport/socket_handle.h"

// A socket option of a binding's socket as the system reports it, -1 when it cannot be read.
inline int SocketOption(const TIdSocketHandle& binding, int option) {
    return RawSocketOption(binding.Handle(), option);
}

// Sends one datagram from a loopback peer of the binding's family to the binding's port.
inline void SendToBinding(const TIdSocketHandle& binding, const TIdBytes& data) {
    TUdpPeer peer(binding.IPVersion() == Id_IPv4 ? AF_INET : AF_INET6);
    peer.SendTo(binding.Port(), data);
}
