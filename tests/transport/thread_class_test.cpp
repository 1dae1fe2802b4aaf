#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/transport/window_loop.h"
#include "transport/handover.h"
#include "transport/thread.h"

namespace {

TEST(Event, ManualResetStaysSignalledUntilReset) {
    TEvent event;
    EXPECT_FALSE(event.WaitFor(0));
    event.SetEvent();
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_TRUE(event.WaitFor(kInfinite));
    event.ResetEvent();
    EXPECT_FALSE(event.Signalled());
}

TEST(Event, ReleasesEveryWaiter) {
    TEvent event;
    std::atomic<int> released{0};
    std::thread a([&] { released += event.WaitFor(kInfinite); });
    std::thread b([&] { released += event.WaitFor(kInfinite); });
    event.SetEvent();
    a.join();
    b.join();
    EXPECT_EQ(released, 2);
}

TEST(Thread, CreatedSuspendedRunsOnlyAfterStart) {
    TEvent ran;
    TFunctionThread thread([&](TFunctionThread&) { ran.SetEvent(); });
    EXPECT_TRUE(thread.Suspended());
    EXPECT_FALSE(ran.WaitFor(50));
    thread.Start();
    thread.Start();
    thread.WaitFor();
    EXPECT_TRUE(ran.Signalled());
    EXPECT_FALSE(thread.Suspended());
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, TerminatedBeforeStartNeverRunsItsBody) {
    bool ran = false;
    TFunctionThread thread([&](TFunctionThread&) { ran = true; });
    thread.Terminate();
    thread.Start();
    thread.WaitFor();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(thread.Terminated());
}

TEST(Thread, DestroyingASuspendedThreadNeverRunsItsBody) {
    bool ran = false;
    {
        TFunctionThread thread([&](TFunctionThread&) { ran = true; });
    }
    EXPECT_FALSE(ran);
}

TEST(Thread, EscapingExceptionIsKeptAsFatal) {
    TFunctionThread thread([](TFunctionThread&) { throw std::runtime_error("perdue"); });
    EXPECT_EQ(thread.FatalException(), nullptr);
    thread.Start();
    thread.WaitFor();
    try {
        std::rethrow_exception(thread.FatalException());
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "perdue");
    }
}

// Waiting for itself would never return: the thread is told so instead.
TEST(Thread, WaitForOnItselfRaises) {
    std::string message;
    TFunctionThread thread([&](TFunctionThread& self) {
        try {
            self.WaitFor();
        } catch (const EThread& e) {
            message = e.Message();
        }
    });
    thread.Start();
    thread.WaitFor();
    // EDEADLK is 35 on Linux, 36 in the Windows C runtime.
    EXPECT_EQ(message,
              "Erreur de thread : Resource deadlock avoided (" + std::to_string(EDEADLK) + ")");
}

// The platform's text for the error, and for other failures than creation its code.
TEST(Thread, PlatformFailureMessages) {
    const struct {
        void (*raise)(int);
        int code;
        const char* message;
    } cases[] = {
        {RaiseThreadCreationError, EAGAIN,
         "Erreur de création de thread : Resource temporarily unavailable"},
        {RaiseThreadError, EINVAL, "Erreur de thread : Invalid argument (22)"},
    };
    for (const auto& c : cases) {
        try {
            c.raise(c.code);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const EThread& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Off the window thread WaitFor waits for the thread alone; a finishing thread signals the
// hand-over event, which is what lets the window thread's WaitFor notice it.
TEST(Thread, WaitForOffTheWindowThreadAndFinishSignal) {
    CheckSynchronize(0);
    TEvent release;
    TFunctionThread worker([&](TFunctionThread&) { release.WaitFor(kInfinite); });
    bool finishedSeen = false;
    std::thread waiter([&] {
        worker.WaitFor();
        finishedSeen = worker.Finished();
    });
    worker.Start();
    EXPECT_FALSE(HandOverEvent().Signalled());
    release.SetEvent();
    waiter.join();
    EXPECT_TRUE(finishedSeen);
    // The finishing thread signals the event just after Finished, so WaitFor may return first.
    EXPECT_TRUE(HandOverEvent().WaitFor(10000));
    EXPECT_FALSE(CheckSynchronize(0));
}

}  // namespace
