#pragma once

#include <array>
#include <mutex>

#include "transport/platform_socket.h"

// Most sockets in one wait set.
inline constexpr int Id_MaxSocketsInSet = 64;

// The set of sockets a listener waits on. Its lock is held only while a socket is added or
// removed and while the set is copied; the wait itself runs on the copy, so removing a socket
// never waits for a waiting thread.
class TIdSocketList {
  public:
    // A socket already in the set is not added twice; a 65th raises EIdStackSetSizeExceeded.
    void Add(TIdStackSocketHandle handle);
    void Remove(TIdStackSocketHandle handle);
    int Count() const;
    bool ContainsSocket(TIdStackSocketHandle handle) const;
    // Waits until a socket of the set is readable, at most timeoutMs (-2: without limit, 0: only
    // polls). An empty set raises socket error 10022; a socket the platform reports as invalid
    // raises 10038.
    bool SelectRead(int timeoutMs);

  private:
    struct TFDSet {
        int Count = 0;
        std::array<TIdStackSocketHandle, Id_MaxSocketsInSet> Handles{};
    };

    TFDSet Copy() const;

    mutable std::mutex FLock;
    TFDSet FFDSet;
};
