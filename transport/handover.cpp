#include "transport/handover.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "transport/platform_thread.h"
#include "transport/thread.h"

namespace {

// One queued call. It lives on the stack of the thread that waits for it.
struct TSyncEntry {
    TThread* Thread = nullptr;
    const std::function<void()>* Method = nullptr;
    std::exception_ptr Exception;
    bool Done = false;
    std::condition_variable Signal;
};

struct THandOverState {
    std::mutex Lock;  // guards every field below but Event, and every wait on an entry
    std::deque<TSyncEntry*> Queue;
    std::function<void(TThread*)> WakeWindowThread;
    int HookCalls = 0;  // calls of WakeWindowThread under way, made outside the lock
    std::condition_variable HookIdle;
    TEvent Event;
};

THandOverState& State() {
    // Never destroyed: threads may still hand over while the process exits.
    static THandOverState& state = *new THandOverState;
    return state;
}

// The threads whose handed-over call the window thread is running now, innermost last: a call
// may itself run the queue (a modal dialog, a wait for a thread). The window thread's alone.
std::vector<const TThread*>& RunningCalls() {
    static std::vector<const TThread*>& running = *new std::vector<const TThread*>;
    return running;
}

[[noreturn]] void RaiseNotWindowThread() {
    char message[128];
    std::snprintf(message, sizeof message,
                  "CheckSynchronize a été appelée depuis le thread $%X, qui n'est PAS le thread "
                  "principal",
                  OsCurrentThreadId());
    throw EThread(message);
}

// Calls the hook outside the hand-over lock: it is foreign code, and whatever it does (raise,
// take its own locks) must not reach the queue.
void WakeWindowThread(THandOverState& state, TThread* thread) {
    std::function<void(TThread*)> hook;
    {
        std::lock_guard lock(state.Lock);
        if (!state.WakeWindowThread) {
            return;
        }
        hook = state.WakeWindowThread;
        ++state.HookCalls;
    }
    struct TCallEnd {
        THandOverState& State;
        ~TCallEnd() {
            std::lock_guard lock(State.Lock);
            --State.HookCalls;
            State.HookIdle.notify_all();
        }
    } callEnd{state};
    hook(thread);
}

// Takes `entry` back out of the queue; false when the window thread has already taken it.
bool Withdraw(THandOverState& state, TSyncEntry& entry) {
    std::lock_guard lock(state.Lock);
    for (auto queued = state.Queue.begin(); queued != state.Queue.end(); ++queued) {
        if (*queued == &entry) {
            state.Queue.erase(queued);
            return true;
        }
    }
    return false;
}

TSyncEntry* TakeNext(THandOverState& state) {
    std::lock_guard lock(state.Lock);
    if (state.Queue.empty()) {
        return nullptr;
    }
    TSyncEntry* entry = state.Queue.front();
    state.Queue.pop_front();
    return entry;
}

void Run(THandOverState& state, TSyncEntry& entry) {
    RunningCalls().push_back(entry.Thread);
    try {
        (*entry.Method)();
    } catch (...) {
        entry.Exception = std::current_exception();
    }
    RunningCalls().pop_back();
    std::lock_guard lock(state.Lock);
    entry.Done = true;
    // Under the lock: the waiter cannot leave (and destroy the entry) before this returns.
    entry.Signal.notify_one();
}

}  // namespace

bool IsWindowThread() {
    return OsIsMainThread();
}

void SetWakeWindowThread(std::function<void(TThread*)> hook) {
    THandOverState& state = State();
    {
        std::unique_lock lock(state.Lock);
        std::swap(state.WakeWindowThread, hook);
        state.HookIdle.wait(lock, [&state] { return state.HookCalls == 0; });
    }
    // The previous hook is released here, outside the lock.
}

TEvent& HandOverEvent() {
    return State().Event;
}

bool HandOverRunning(const TThread* thread) {
    if (!IsWindowThread()) {
        return false;
    }
    for (const TThread* running : RunningCalls()) {
        if (running == thread) {
            return true;
        }
    }
    return false;
}

void SynchronizeWaiting(TThread* thread, const std::function<void()>& method) {
    if (IsWindowThread()) {
        method();
        return;
    }
    THandOverState& state = State();
    TSyncEntry entry;
    entry.Thread = thread;
    entry.Method = &method;
    {
        std::lock_guard lock(state.Lock);
        state.Queue.push_back(&entry);
        state.Event.SetEvent();
    }
    try {
        WakeWindowThread(state, thread);
    } catch (...) {
        // Not woken: the call is taken back unless the window thread found it meanwhile, in
        // which case it runs and this thread waits for it as usual.
        if (Withdraw(state, entry)) {
            throw;
        }
    }
    {
        std::unique_lock lock(state.Lock);
        entry.Signal.wait(lock, [&entry] { return entry.Done; });
    }
    if (entry.Exception) {
        std::rethrow_exception(entry.Exception);
    }
}

bool CheckSynchronize(int timeoutMs) {
    if (!IsWindowThread()) {
        RaiseNotWindowThread();
    }
    THandOverState& state = State();
    if (timeoutMs < 1) {
        state.Event.ResetEvent();
    } else if (state.Event.WaitFor(timeoutMs)) {
        state.Event.ResetEvent();
    }
    // The calls queued now, taken one at a time: a call that runs the queue itself (a wait for a
    // thread) then finds those still waiting their turn, instead of waiting for a call that an
    // outer CheckSynchronize holds back.
    std::size_t count = 0;
    {
        std::lock_guard lock(state.Lock);
        count = state.Queue.size();
    }
    bool ranAny = false;
    for (; count > 0; --count) {
        TSyncEntry* entry = TakeNext(state);
        if (entry == nullptr) {
            break;
        }
        ranAny = true;
        Run(state, *entry);
    }
    return ranAny;
}
