#include "transport/thread.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "transport/handover.h"
#include "transport/type_names.h"

namespace {

// Longest single wait of the window thread for another thread, so that it regularly gets the
// chance to run hand-overs even when no event reaches it.
constexpr int kWindowWaitSliceMs = 1000;

std::string ErrorText(int errorCode) {
    return std::strerror(errorCode);
}

}  // namespace

void RaiseThreadCreationError(int errorCode) {
    throw EThread("Erreur de création de thread : " + ErrorText(errorCode));
}

void RaiseThreadError(int errorCode) {
    throw EThread("Erreur de thread : " + ErrorText(errorCode) + " (" + std::to_string(errorCode) +
                  ")");
}

void TEvent::SetEvent() {
    std::lock_guard lock(FMutex);
    FSignalled = true;
    FChanged.notify_all();
}

void TEvent::ResetEvent() {
    std::lock_guard lock(FMutex);
    FSignalled = false;
}

bool TEvent::Signalled() const {
    std::lock_guard lock(FMutex);
    return FSignalled;
}

bool TEvent::WaitFor(int timeoutMs) {
    std::unique_lock lock(FMutex);
    if (timeoutMs == kInfinite) {
        FChanged.wait(lock, [this] { return FSignalled; });
        return true;
    }
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return FSignalled; });
}

TCaughtException CaughtException() {
    const std::type_info* type = CurrentExceptionType();
    try {
        throw;
    } catch (const std::exception& e) {
        return {e.what(), type};
    } catch (...) {
        return {std::string(), type};
    }
}

TThread::TThread() {
    try {
        FThread = std::thread(&TThread::Routine, this);
    } catch (const std::system_error& e) {
        RaiseThreadCreationError(e.code().value());
    }
}

TThread::~TThread() {
    TerminateAndAwait();
    // A thread that frees itself has let go of its OS thread first.
    if (FThread.joinable()) {
        FThread.join();
    }
}

void TThread::Start() {
    FStartGate.SetEvent();
}

void TThread::Terminate() {
    FTerminated.store(true);
}

std::exception_ptr TThread::FatalException() const {
    // Written by the thread before Finished is signalled; read after it.
    return Finished() ? FFatalException : nullptr;
}

bool TThread::CanWaitFor() const {
    return std::this_thread::get_id() != FThread.get_id() && !HandOverRunning(this);
}

void TThread::FreeWhenFinished(std::unique_ptr<TThread> thread) {
    {
        std::lock_guard lock(thread->FEndLock);
        if (!thread->FRoutineEnded) {
            thread->FFreeOnTerminate = true;
            thread.release();
            return;
        }
    }
    thread.reset();
}

void TThread::WaitFor() {
    if (!CanWaitFor()) {
        RaiseThreadError(EDEADLK);
    }
    if (IsWindowThread()) {
        WaitOnWindowThread();
    } else {
        FFinished.WaitFor(kInfinite);
    }
}

void TThread::WaitOnWindowThread() {
    // A finishing thread signals the hand-over event too, so waiting on that event alone also
    // notices the end of this thread. The queue is looked at before each wait: a call queued
    // before an outer CheckSynchronize reset the event would not signal it again.
    while (!Finished()) {
        CheckSynchronize(0);
        HandOverEvent().WaitFor(kWindowWaitSliceMs);
    }
}

void TThread::Synchronize(std::function<void()> method) {
    SynchronizeWaiting(this, method);
}

void TThread::TerminateAndAwait() {
    if (Finished()) {
        return;
    }
    Terminate();
    Start();
    WaitFor();
}

void TThread::Routine() {
    FStartGate.WaitFor(kInfinite);
    if (!Terminated()) {
        try {
            Execute();
        } catch (...) {
            FFatalException = std::current_exception();
        }
    }
    bool freeSelf = false;
    {
        std::lock_guard lock(FEndLock);
        FRoutineEnded = true;
        freeSelf = FFreeOnTerminate;
    }
    FFinished.SetEvent();
    HandOverEvent().SetEvent();
    if (freeSelf) {
        FThread.detach();
        delete this;
    }
}
