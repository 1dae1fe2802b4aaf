#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

#include "transport/exception.h"

// A platform thread call failed: creating the thread or waiting for it.
class EThread : public EException {
  public:
    using EException::EException;
};

// "Erreur de création de thread : %s" filled with the platform's text for the error.
[[noreturn]] void RaiseThreadCreationError(int errorCode);
// "Erreur de thread : %s (%d)" filled with the platform's text for the error and its code.
[[noreturn]] void RaiseThreadError(int errorCode);

// The platform's wait without a time limit.
inline constexpr int kInfinite = -1;

// Manual-reset event: once set it stays signalled, releasing every waiter, until reset.
class TEvent {
  public:
    void SetEvent();
    void ResetEvent();
    bool Signalled() const;
    // Waits at most timeoutMs (kInfinite: no limit); true when the event is signalled.
    bool WaitFor(int timeoutMs);

  private:
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    bool FSignalled = false;
};

// Message and type of the exception being handled; call inside a catch block only. An object
// that is no std::exception gives an empty message.
struct TCaughtException {
    std::string Message;
    const std::type_info* Class;
};
TCaughtException CaughtException();

// An OS thread running Execute. It is always created suspended: the OS thread exists but waits at
// its start gate until Start, so that Execute never runs against a half-built object. Its owner
// waits for it (WaitFor) before destroying it; a thread still running at destruction is terminated
// and awaited first.
class TThread {
  public:
    TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    virtual ~TThread();

    // Lets a suspended thread run; does nothing to one that already runs.
    virtual void Start();
    // Asks the thread to end: Terminated becomes true and is never cleared.
    virtual void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    bool Suspended() const { return !FStartGate.Signalled(); }
    bool Finished() const { return FFinished.Signalled(); }
    // The exception that escaped Execute, if any.
    std::exception_ptr FatalException() const;

    // Returns when the thread has finished. On the window thread it keeps running the hand-over
    // queue meanwhile, so a thread waiting in Synchronize cannot deadlock its owner. Where the
    // wait could never end it raises EThread instead (see CanWaitFor).
    void WaitFor();
    // False when the calling thread is this thread, or is the window thread running a call that
    // this thread handed over and waits for: this thread cannot finish before the caller returns.
    bool CanWaitFor() const;
    // Hands a thread that cannot be waited for now to itself: it frees itself when it finishes
    // (at once when it already has). Whatever it still uses must outlive it or be left alone by
    // it once stopped.
    static void FreeWhenFinished(std::unique_ptr<TThread> thread);

    // Runs method on the window thread and returns when it has run there; an exception it raised
    // is raised again here, the same object.
    void Synchronize(std::function<void()> method);

  protected:
    virtual void Execute() = 0;
    // Terminates, releases and awaits a thread that has not finished. A derived class whose
    // Execute uses its own members calls this first in its destructor.
    void TerminateAndAwait();

  private:
    void Routine();
    void WaitOnWindowThread();

    std::atomic<bool> FTerminated{false};
    TEvent FStartGate;
    TEvent FFinished;
    std::exception_ptr FFatalException;
    std::mutex FEndLock;  // orders the end of Routine against FreeWhenFinished
    bool FRoutineEnded = false;
    bool FFreeOnTerminate = false;
    std::thread FThread;
};
