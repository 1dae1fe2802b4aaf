#include "transport/handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/transport/system_thread.h"
#include "tests/transport/window_loop.h"
#include "transport/thread.h"

namespace {

TEST(HandOver, CheckSynchronizeWithEmptyQueueRunsNothing) {
    CheckSynchronize(0);
    EXPECT_FALSE(CheckSynchronize(0));
    EXPECT_FALSE(CheckSynchronize(1));
}

TEST(HandOver, SynchronizeOnTheWindowThreadRunsAtOnce) {
    ASSERT_TRUE(IsWindowThread());
    TFunctionThread never([](TFunctionThread&) {});
    bool ran = false;
    never.Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(CheckSynchronize(0));
}

TEST(HandOver, CheckSynchronizeOffTheWindowThreadRaises) {
    std::string message;
    std::string expected;
    bool windowThread = true;
    std::thread other([&] {
        windowThread = IsWindowThread();
        char text[128];
        std::snprintf(text, sizeof text,
                      "CheckSynchronize a été appelée depuis le thread $%X, qui n'est PAS le "
                      "thread principal",
                      SystemThreadId());
        expected = text;
        try {
            CheckSynchronize(0);
        } catch (const EThread& e) {
            message = e.Message();
        }
    });
    other.join();
    EXPECT_FALSE(windowThread);
    EXPECT_EQ(message, expected);
}

// Two threads queue one call each before the window thread looks at the queue; both run in one
// CheckSynchronize, in queue order, and each thread resumes only after its own call.
TEST(HandOver, CallsFromTwoThreadsRunInQueueOrder) {
    TTestWindowLoop loop;
    std::vector<TThread*> ranFor;
    std::atomic<int> resumedEarly{0};
    auto body = [&](TFunctionThread& self) {
        bool mine = false;
        self.Synchronize([&] {
            ranFor.push_back(&self);
            mine = true;
        });
        if (!mine) {
            ++resumedEarly;
        }
    };
    TFunctionThread first(body);
    TFunctionThread second(body);
    first.Start();
    ASSERT_TRUE(loop.WaitForWakes(1));
    second.Start();
    ASSERT_TRUE(loop.WaitForWakes(2));

    EXPECT_TRUE(CheckSynchronize(0));
    first.WaitFor();
    second.WaitFor();
    EXPECT_EQ(ranFor, (std::vector<TThread*>{&first, &second}));
    EXPECT_EQ(loop.WokenBy(), ranFor);
    EXPECT_EQ(resumedEarly, 0);
}

// A call that raises: its waiter gets the very object raised on the window thread, and the window
// thread goes on with the next queued call without seeing the exception.
TEST(HandOver, ExceptionGoesBackToItsWaiter) {
    TTestWindowLoop loop;
    const void* raised = nullptr;
    const void* received = nullptr;
    std::string receivedMessage;
    bool nextRan = false;
    TFunctionThread failing([&](TFunctionThread& self) {
        try {
            self.Synchronize([&] {
                try {
                    throw EThread("échec du gestionnaire");
                } catch (const EThread& e) {
                    raised = &e;
                    throw;
                }
            });
        } catch (const EThread& e) {
            received = &e;
            receivedMessage = e.Message();
        }
    });
    TFunctionThread next([&](TFunctionThread& self) { self.Synchronize([&] { nextRan = true; }); });
    failing.Start();
    ASSERT_TRUE(loop.WaitForWakes(1));
    next.Start();
    ASSERT_TRUE(loop.WaitForWakes(2));

    EXPECT_NO_THROW(EXPECT_TRUE(CheckSynchronize(0)));
    failing.WaitFor();
    next.WaitFor();
    EXPECT_TRUE(nextRan);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(received, raised);
    EXPECT_EQ(receivedMessage, "échec du gestionnaire");
}

// A waiting CheckSynchronize returns as soon as a call is queued; the call runs without the
// hand-over lock, so it may look at the queue itself.
TEST(HandOver, CheckSynchronizeWaitsForAQueuedCall) {
    CheckSynchronize(0);  // resets the event that earlier threads signalled when they finished
    bool nestedRanAny = true;
    TFunctionThread worker([&](TFunctionThread& self) {
        self.Synchronize([&] { nestedRanAny = CheckSynchronize(0); });
    });
    worker.Start();
    EXPECT_TRUE(CheckSynchronize(20000));
    worker.WaitFor();
    EXPECT_FALSE(nestedRanAny);
}

TEST(HandOver, RemovedHookIsNoLongerCalled) {
    std::atomic<int> hookCalls{0};
    SetWakeWindowThread([&](TThread*) { ++hookCalls; });
    SetWakeWindowThread({});
    TFunctionThread worker([](TFunctionThread& self) { self.Synchronize([] {}); });
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(hookCalls, 0);
}

// A hook that raises: the call is taken back out of the queue and the waiter gets the hook's
// exception; nothing of it is left for the window thread to run.
TEST(HandOver, HookThatRaisesTakesTheCallBack) {
    SetWakeWindowThread([](TThread*) { throw EThread("réveil impossible"); });
    std::string message;
    bool ran = false;
    std::atomic<bool> returned{false};
    TFunctionThread worker([&](TFunctionThread& self) {
        try {
            self.Synchronize([&] { ran = true; });
        } catch (const EThread& e) {
            message = e.Message();
        }
        returned.store(true);
    });
    worker.Start();
    // Not WaitFor: it would run the queue, and so the call, before the hook could raise.
    while (!returned.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.WaitFor();
    SetWakeWindowThread({});
    EXPECT_EQ(message, "réveil impossible");
    EXPECT_FALSE(CheckSynchronize(0));
    EXPECT_FALSE(ran);
}

// The window thread cannot wait for a thread whose call it is running: that thread goes on only
// once the call returns. The wait raises instead of hanging.
TEST(HandOver, WaitingForTheThreadWhoseCallRunsRaises) {
    TTestWindowLoop loop;
    std::string message;
    bool couldWait = true;
    TFunctionThread worker([&](TFunctionThread& self) {
        self.Synchronize([&] {
            couldWait = self.CanWaitFor();
            try {
                self.WaitFor();
            } catch (const EThread& e) {
                message = e.Message();
            }
        });
    });
    worker.Start();
    ASSERT_TRUE(loop.RunUntil([&] { return !message.empty(); }));
    worker.WaitFor();
    EXPECT_FALSE(couldWait);
    EXPECT_EQ(message.rfind("Erreur de thread : ", 0), 0u) << message;
}

// A call that waits for a second thread whose call was queued behind its own: the wait runs that
// call too, instead of waiting for a call held back by the CheckSynchronize running the first.
TEST(HandOver, CallWaitingForAThreadQueuedBehindIt) {
    TTestWindowLoop loop;
    bool secondRan = false;
    TFunctionThread second(
        [&](TFunctionThread& self) { self.Synchronize([&] { secondRan = true; }); });
    TFunctionThread first(
        [&](TFunctionThread& self) { self.Synchronize([&] { second.WaitFor(); }); });
    first.Start();
    ASSERT_TRUE(loop.WaitForWakes(1));
    second.Start();
    ASSERT_TRUE(loop.WaitForWakes(2));
    EXPECT_TRUE(CheckSynchronize(0));
    first.WaitFor();
    EXPECT_TRUE(secondRan);
}

}  // namespace
