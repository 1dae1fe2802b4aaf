#include "transport/handover.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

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
    std::mutex Lock;  // guards Queue and WakeWindowThread, and every wait on an entry
    std::deque<TSyncEntry*> Queue;
    std::function<void(TThread*)> WakeWindowThread;
    TEvent Event;
};

THandOverState& State() {
    // Never destroyed: threads may still hand over while the process exits.
    static THandOverState& state = *new THandOverState;
    return state;
}

[[noreturn]] void RaiseNotWindowThread() {
    char message[128];
    std::snprintf(message, sizeof message,
                  "CheckSynchronize a été appelée depuis le thread $%X, qui n'est PAS le thread "
                  "principal",
                  static_cast<unsigned>(gettid()));
    throw EThread(message);
}

}  // namespace

bool IsWindowThread() {
    return gettid() == getpid();
}

void SetWakeWindowThread(std::function<void(TThread*)> hook) {
    THandOverState& state = State();
    std::lock_guard lock(state.Lock);
    state.WakeWindowThread = std::move(hook);
}

TEvent& HandOverEvent() {
    return State().Event;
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
        // Queuing and beginning the wait under one lock: the window thread cannot finish the
        // call before this thread waits for it.
        std::unique_lock lock(state.Lock);
        state.Queue.push_back(&entry);
        state.Event.SetEvent();
        if (state.WakeWindowThread) {
            state.WakeWindowThread(thread);
        }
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
    std::unique_lock lock(state.Lock);
    std::deque<TSyncEntry*> taken;
    taken.swap(state.Queue);
    const bool ranAny = !taken.empty();
    while (!taken.empty()) {
        TSyncEntry* entry = taken.front();
        taken.pop_front();
        // Released while the call runs, so that the call may itself hand over or queue.
        lock.unlock();
        try {
            (*entry->Method)();
        } catch (...) {
            entry->Exception = std::current_exception();
        }
        lock.lock();
        entry->Done = true;
        // Under the lock: the waiter cannot leave (and destroy the entry) before this returns.
        entry->Signal.notify_one();
    }
    return ranAny;
}
