#include "transport/socket_list.h"

#include <cerrno>

#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/socket_error.h"

namespace {

// The time-out that waits without limit.
constexpr int kWaitForever = -2;

// What select counts as readable: data, an error to fetch, or a socket shut down meanwhile.
constexpr short kReadable = POLLIN | POLLERR | POLLHUP;

}  // namespace

void TIdSocketList::Add(TIdStackSocketHandle handle) {
    const std::lock_guard<std::mutex> lock(FLock);
    for (int i = 0; i < FFDSet.Count; ++i) {
        if (FFDSet.Handles[i] == handle) {
            return;
        }
    }
    if (FFDSet.Count >= Id_MaxSocketsInSet) {
        throw EIdStackSetSizeExceeded();
    }
    FFDSet.Handles[FFDSet.Count++] = handle;
}

void TIdSocketList::Remove(TIdStackSocketHandle handle) {
    const std::lock_guard<std::mutex> lock(FLock);
    for (int i = 0; i < FFDSet.Count; ++i) {
        if (FFDSet.Handles[i] == handle) {
            FFDSet.Handles[i] = FFDSet.Handles[--FFDSet.Count];
            return;
        }
    }
}

int TIdSocketList::Count() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FFDSet.Count;
}

bool TIdSocketList::ContainsSocket(TIdStackSocketHandle handle) const {
    const std::lock_guard<std::mutex> lock(FLock);
    for (int i = 0; i < FFDSet.Count; ++i) {
        if (FFDSet.Handles[i] == handle) {
            return true;
        }
    }
    return false;
}

TIdSocketList::TFDSet TIdSocketList::Copy() const {
    const std::lock_guard<std::mutex> lock(FLock);
    return FFDSet;
}

bool TIdSocketList::SelectRead(int timeoutMs) {
    const TFDSet set = Copy();
    TIdStack* stack = TIdStack::SharedStack();
    // The platform refuses to wait on nothing, and on a negative time other than "forever".
    if (set.Count == 0 || (timeoutMs < 0 && timeoutMs != kWaitForever)) {
        stack->RaiseSocketError(Id_WSAEINVAL);
    }
    pollfd handles[Id_MaxSocketsInSet];
    for (int i = 0; i < set.Count; ++i) {
        handles[i] = pollfd{set.Handles[i], POLLIN, 0};
    }
    const int result = OsPoll(handles, static_cast<std::size_t>(set.Count),
                              timeoutMs == kWaitForever ? -1 : timeoutMs);
    if (result < 0) {
        // A signal is no failure of the wait: report "nothing yet" and let the caller wait again.
        if (errno == EINTR) {
            return false;
        }
        stack->RaiseLastSocketError();
    }
    bool readable = false;
    for (int i = 0; i < set.Count; ++i) {
        if ((handles[i].revents & POLLNVAL) != 0) {
            stack->RaiseSocketError(Id_WSAENOTSOCK);
        }
        readable = readable || (handles[i].revents & kReadable) != 0;
    }
    return readable;
}
