/*
 * Keeps a listener's wait set as a fixed array behind one mutex. Add, Remove, Count and
 * ContainsSocket each hold the lock for a single pass over it. SelectRead waits on a copy taken
 * under the lock, so other threads can change the set while a wait runs. Failures are raised
 * through the shared stack.
 */
#include "transport/socket_list.h"

#include "transport/id_exception.h"
#include "transport/id_stack.h"
#include "transport/socket_error.h"

namespace {

// The time-out that waits without limit.
constexpr int kWaitForever = -2;

}  // namespace

// The duplicate scan runs before the size check, so adding a socket already in a full set of 64
// returns quietly instead of raising.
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
            // The last entry moves into the gap, so order is not kept: removing A from {A, B, C}
            // leaves {C, B}. A socket not in the set changes nothing.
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
    // The wait runs on this copy without the lock, so a socket removed from now on still takes
    // part in this wait.
    const TFDSet set = Copy();
    TIdStack* stack = TIdStack::SharedStack();
    // The platform refuses to wait on nothing, and on a negative time other than "forever".
    if (set.Count == 0 || (timeoutMs < 0 && timeoutMs != kWaitForever)) {
        stack->RaiseSocketError(Id_WSAEINVAL);
    }
    const int result =
        OsWaitReadable(set.Handles.data(), static_cast<std::size_t>(set.Count), timeoutMs);
    if (result < 0) {
        stack->RaiseLastSocketError();
    }
    // Only a positive result reports a readable socket; anything else gives false.
    return result > 0;
}
