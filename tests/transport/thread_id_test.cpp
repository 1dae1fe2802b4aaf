/*
 * Exercises the TIdThread life cycle through a subclass that logs each hook into a mutex-guarded
 * trace and runs a step supplied by each test. A test starts the thread, lets its step call Stop
 * or throw, waits with WaitFor, then checks the hook order, the option set, the exception
 * reported, the name the OS sees, or a stop while Synchronize waits on a window loop. Option sets
 * are compared whole through OptionsOf, so any extra flag fails a test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/transport/system_thread.h"
#include "tests/transport/window_loop.h"
#include "transport/handover.h"
#include "transport/id_thread.h"

namespace {

// Records every hook it goes through; its run step is given by the test.
class TRecordingThread : public TIdThread {
  public:
    // The step runs on the thread itself once per RunStep call, and gets the thread so it can
    // Record or Stop.
    TRecordingThread(bool loop, std::string name, std::function<void(TRecordingThread&)> step)
        : TIdThread(loop, std::move(name)), FStep(std::move(step)) {}
    // Ends the thread before FStep and the trace are destroyed, since its hooks still use them
    // while it runs.
    ~TRecordingThread() override { TerminateAndAwait(); }

    // Returns a copy under the lock, so the test can read it while the thread may still be
    // recording.
    std::vector<std::string> Trace() {
        std::lock_guard lock(FTraceLock);
        return FTrace;
    }
    void Record(const std::string& what) {
        std::lock_guard lock(FTraceLock);
        FTrace.push_back(what);
    }
    using TIdThread::Options;

    // Read on the thread by ContinueAfterException; it is false unless a test sets it before
    // Start, so by default a step that throws ends the thread.
    bool continueAfterException = false;

  protected:
    void ThreadStarting() override { Record("ThreadStarting"); }
    void RunStarting() override { Record("RunStarting"); }
    void RunStep() override { FStep(*this); }
    void RunFinished() override { Record("RunFinished"); }
    void ThreadFinishing() override { Record("ThreadFinishing"); }
    // Records before answering, so the trace shows where a step threw, because a throwing step
    // records nothing itself.
    bool ContinueAfterException(const std::exception_ptr&) override {
        Record("ContinueAfterException");
        return continueAfterException;
    }

  private:
    std::function<void(TRecordingThread&)> FStep;
    std::mutex FTraceLock;
    std::vector<std::string> FTrace;
};

TIdThreadOptions OptionsOf(std::initializer_list<TIdThreadOption> options) {
    TIdThreadOptions set;
    for (TIdThreadOption option : options) {
        set.Include(option);
    }
    return set;
}

TEST(IdThread, StartsStoppedAndOwningItsData) {
    TRecordingThread thread(true, "t", [](TRecordingThread&) {});
    EXPECT_EQ(thread.Options(), OptionsOf({itoDataOwner, itoStopped}));
    EXPECT_TRUE(thread.Stopped());
    EXPECT_FALSE(thread.Terminated());
    EXPECT_EQ(thread.StopMode(), smTerminate);
}

// Stop on a thread that never started is a stop on a stopped thread: nothing changes, and it can
// still be started. Start on a running thread changes nothing either.
TEST(IdThread, StartOnRunningAndStopOnStoppedChangeNothing) {
    TEvent stepping;
    // Signals, then spins until stopped, so the thread stays inside its run phase while the test
    // reads its options and calls Start again.
    TRecordingThread thread(true, "t", [&](TRecordingThread& self) {
        stepping.SetEvent();
        while (!self.Stopped()) {
            std::this_thread::yield();
        }
    });
    thread.Stop();
    EXPECT_FALSE(thread.Terminated());
    EXPECT_EQ(thread.Options(), OptionsOf({itoDataOwner, itoStopped}));

    thread.Start();
    // A bounded wait, so a thread that never steps fails the test instead of hanging it.
    ASSERT_TRUE(stepping.WaitFor(20000));
    const TIdThreadOptions running = thread.Options();
    // While running, itoStopped is replaced by itoReqCleanup.
    EXPECT_EQ(running, OptionsOf({itoDataOwner, itoReqCleanup}));
    thread.Start();
    EXPECT_EQ(thread.Options(), running);
    EXPECT_FALSE(thread.Stopped());

    thread.Stop();
    // Stop on a running thread sets Terminated at once; the spinning step then sees Stopped and
    // returns.
    EXPECT_TRUE(thread.Terminated());
    thread.WaitFor();
    EXPECT_EQ(thread.Options(), OptionsOf({itoDataOwner, itoStopped}));
    thread.Stop();
    EXPECT_EQ(thread.Options(), OptionsOf({itoDataOwner, itoStopped}));
}

// A loop flag and the hook trace expected with it.
struct TLoopCase {
    bool loop;
    std::vector<std::string> trace;
};

// Names each case in test output by its loop flag instead of dumping the struct.
void PrintTo(const TLoopCase& c, std::ostream* out) {
    *out << (c.loop ? "Loop" : "no Loop");
}

class IdThreadLoop : public testing::TestWithParam<TLoopCase> {};

// The second step stops the thread: with Loop each run phase repeats the step, without it each
// run phase holds one step.
TEST_P(IdThreadLoop, HooksRunAroundTheSteps) {
    int steps = 0;
    TRecordingThread thread(GetParam().loop, "t", [&](TRecordingThread& self) {
        self.Record("RunStep");
        // Stop is called on the thread from inside its own step; the step still returns normally,
        // and the trace shows no step after it.
        if (++steps == 2) {
            self.Stop();
        }
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.Trace(), GetParam().trace);
    // A thread ended by Stop reports no terminating exception.
    EXPECT_EQ(thread.TerminatingExceptionClass(), nullptr);
    EXPECT_EQ(thread.Options(), OptionsOf({itoDataOwner, itoStopped}));
}

INSTANTIATE_TEST_SUITE_P(LoopOrNot, IdThreadLoop,
                         testing::Values(TLoopCase{true,
                                                   {"ThreadStarting", "RunStarting", "RunStep",
                                                    "RunStep", "RunFinished", "ThreadFinishing"}},
                                         TLoopCase{false,
                                                   {"ThreadStarting", "RunStarting", "RunStep",
                                                    "RunFinished", "RunStarting", "RunStep",
                                                    "RunFinished", "ThreadFinishing"}}));

// A step that raises ends the thread by itself: type and message kept, OnException told on the
// thread with that very exception, RunFinished and ThreadFinishing still run.
TEST(IdThread, ExceptionInAStepEndsTheThread) {
    TRecordingThread thread(true, "t", [](TRecordingThread&) { throw EThread("pas de chance"); });
    std::exception_ptr told;
    bool toldOnThread = false;
    thread.OnException = [&](TIdThread& who, const std::exception_ptr& e) {
        told = e;
        // True only if the handler got this very thread and did not run on the window thread.
        toldOnThread = &who == &thread && !IsWindowThread();
    };
    thread.Start();
    thread.WaitFor();

    EXPECT_EQ(thread.TerminatingException(), "pas de chance");
    ASSERT_NE(thread.TerminatingExceptionClass(), nullptr);
    EXPECT_EQ(*thread.TerminatingExceptionClass(), typeid(EThread));
    EXPECT_TRUE(toldOnThread);
    // Rethrowing shows that the exception handed to OnException is an EThread with the thrown
    // message.
    try {
        std::rethrow_exception(told);
    } catch (const EThread& e) {
        EXPECT_EQ(e.Message(), "pas de chance");
    }
    EXPECT_EQ(thread.Trace(),
              (std::vector<std::string>{"ThreadStarting", "RunStarting", "ContinueAfterException",
                                        "RunFinished", "ThreadFinishing"}));
    // Ending because of an exception leaves the thread terminated although nobody called Stop, and
    // the exception is not counted as fatal.
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(thread.FatalException(), nullptr);
    EXPECT_EQ(thread.Options(), OptionsOf({itoDataOwner, itoStopped}));
}

// Steps 1 and 2 throw, the handler returns true and the loop goes on; step 3 calls Stop and then
// throws, the handler continues again, but Stopped ends the loop. The result is 3 steps and no
// terminating exception.
TEST(IdThread, ContinueAfterExceptionKeepsTheLoopGoing) {
    int steps = 0;
    TRecordingThread thread(true, "t", [&](TRecordingThread& self) {
        if (++steps == 3) {
            self.Stop();
        }
        throw std::runtime_error("encore");
    });
    thread.continueAfterException = true;
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(thread.TerminatingExceptionClass(), nullptr);
}

// id names the case, name is given to the thread, and osName is what the OS reports back.
struct TNameCase {
    const char* id;
    std::string name;
    std::string osName;
};

void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << c.id;
}

class IdThreadName : public testing::TestWithParam<TNameCase> {};

// The name is read on the thread itself, where the OS name applies.
TEST_P(IdThreadName, OsThreadKeepsTheFirstOctets) {
    std::string osName;
    TRecordingThread thread(false, GetParam().name, [&](TRecordingThread& self) {
        osName = SystemThreadName();
        self.Stop();
    });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(osName, GetParam().osName);
}

#ifdef _WIN32
// Windows keeps the whole name.
INSTANTIATE_TEST_SUITE_P(Names, IdThreadName,
                         testing::Values(TNameCase{"Short", "court", "court"},
                                         TNameCase{"Long", "IdUDPServer Listener #1",
                                                   "IdUDPServer Listener #1"},
                                         TNameCase{"Utf8", "ÉÉÉÉÉÉÉÉ", "ÉÉÉÉÉÉÉÉ"}));
#else
// É takes two octets in UTF-8, so eight of them take 16. A 15-octet cut would split the eighth, so
// seven are kept, which is 14 octets.
INSTANTIATE_TEST_SUITE_P(
    Names, IdThreadName,
    testing::Values(TNameCase{"Short", "court", "court"},
                    TNameCase{"Long", "IdUDPServer Listener #1", "IdUDPServer Lis"},  // 15 octets
                    TNameCase{"Utf8", "ÉÉÉÉÉÉÉÉ", "ÉÉÉÉÉÉÉ"}));                       // 16 octets: no half character
#endif

// An empty name is replaced by the qualified class name, so this expectation holds only while
// TRecordingThread stays in this unnamed namespace.
TEST(IdThread, UnnamedThreadTakesItsClassName) {
    TRecordingThread thread(false, "", [](TRecordingThread& self) { self.Stop(); });
    thread.Start();
    thread.WaitFor();
    EXPECT_EQ(thread.Name(), "(anonymous namespace)::TRecordingThread");
}

// The owner stops a thread that waits in a hand-over and waits for it on the window thread: the
// wait runs the queued call, the thread then finds itself stopped and finishes.
TEST(IdThread, StoppingAThreadWaitingInAHandOver) {
    TTestWindowLoop loop;
    std::atomic<int> calls{0};
    // Every step queues a call to the window side with Synchronize and waits for it to run.
    TRecordingThread thread(true, "t",
                            [&](TRecordingThread& self) { self.Synchronize([&] { ++calls; }); });
    thread.Start();
    // Waits until the queued call has woken the window side once, so the thread is blocked inside
    // Synchronize when Stop arrives.
    ASSERT_TRUE(loop.WaitForWakes(1));
    thread.Stop();
    thread.WaitFor();
    // Exactly one call: the thread, blocked in its first Synchronize, finds itself stopped once
    // the call has run, and takes no further step.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(thread.Finished());
}

}  // namespace
