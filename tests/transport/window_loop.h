#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "transport/handover.h"
#include "transport/thread.h"

// The window thread's side of the hand-over as the tests drive it: a wake-up hook that notifies
// this loop, and a loop that runs the queue when woken and when idle. Construct it on the main
// thread; it removes its hook when destroyed.
class TTestWindowLoop {
  public:
    TTestWindowLoop() {
        SetWakeWindowThread([this](TThread* thread) {
            std::lock_guard lock(FLock);
            FWokenBy.push_back(thread);
            FWoken.notify_all();
        });
    }
    ~TTestWindowLoop() { SetWakeWindowThread({}); }
    TTestWindowLoop(const TTestWindowLoop&) = delete;
    TTestWindowLoop& operator=(const TTestWindowLoop&) = delete;

    // Runs hand-overs until done() holds; false when it still does not after `limit`.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            CheckSynchronize(0);
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Idle: sleep until the hook wakes the loop, looking again now and then.
            std::unique_lock lock(FLock);
            FWoken.wait_for(lock, std::chrono::milliseconds(50),
                            [this] { return FWokenBy.size() > FSeen; });
            FSeen = FWokenBy.size();
        }
    }

    // Waits without running the queue until the hook has been called `count` times in all.
    bool WaitForWakes(std::size_t count,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(FLock);
        return FWoken.wait_for(lock, limit, [&] { return FWokenBy.size() >= count; });
    }

    // The threads that queued a call, in the order in which they did.
    std::vector<TThread*> WokenBy() {
        std::lock_guard lock(FLock);
        return FWokenBy;
    }

  private:
    std::mutex FLock;
    std::condition_variable FWoken;
    std::vector<TThread*> FWokenBy;
    std::size_t FSeen = 0;
};

// A thread whose body is a function; the tests' plain worker.
class TFunctionThread : public TThread {
  public:
    explicit TFunctionThread(std::function<void(TFunctionThread&)> body) : FBody(std::move(body)) {}
    ~TFunctionThread() override { TerminateAndAwait(); }

  protected:
    void Execute() override { FBody(*this); }

  private:
    std::function<void(TFunctionThread&)> FBody;
};
