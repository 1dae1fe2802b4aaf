/*
 * Runs a TThread body in phases: ThreadMain names the OS thread, then RunLoop starts phases until
 * the thread is stopped, each phase wrapping RunStarting, the steps and RunFinished. Any exception
 * that escapes the hooks or a step ends the thread; its message and class are stored under FLock
 * and reported before Terminate. itoStopped and itoReqCleanup hold the stop and per-phase state
 * that both the owner and the running thread read.
 */
#include "transport/id_thread.h"

#include "transport/platform_thread.h"
#include "transport/type_names.h"

TIdThread::TIdThread(bool loop, std::string name) : FLoop(loop), FName(std::move(name)) {
    // itoStopped is set from the start, so Stopped() holds until Start clears it.
    FOptions.Include(itoDataOwner);
    FOptions.Include(itoStopped);
}

TIdThread::~TIdThread() {
    TerminateAndAwait();
    // A phase still marked by itoReqCleanup has its run data released here, after the thread has
    // finished.
    if (Options().Contains(itoReqCleanup)) {
        ReleaseRunData();
    }
}

void TIdThread::Start() {
    std::lock_guard lock(FLock);
    if (!Stopped()) {
        return;
    }
    // A thread terminated before Start keeps itoStopped, so its loop ends at once.
    if (Terminated()) {
        FOptions.Include(itoStopped);
    } else {
        FOptions.Exclude(itoStopped);
    }
    TThread::Start();
}

void TIdThread::Stop() {
    std::lock_guard lock(FLock);
    if (Stopped()) {
        return;
    }
    // Terminate takes FLock again on this thread, which the recursive mutex allows.
    Terminate();
    FOptions.Include(itoStopped);
}

void TIdThread::Terminate() {
    std::lock_guard lock(FLock);
    FOptions.Include(itoStopped);
    TThread::Terminate();
}

bool TIdThread::Stopped() const {
    std::lock_guard lock(FLock);
    return Terminated() || FOptions.Contains(itoStopped) || Suspended();
}

bool TIdThread::Loop() const {
    std::lock_guard lock(FLock);
    return FLoop;
}

void TIdThread::SetLoop(bool loop) {
    std::lock_guard lock(FLock);
    FLoop = loop;
}

std::string TIdThread::Name() const {
    std::lock_guard lock(FLock);
    return FName;
}

void TIdThread::SetName(std::string name) {
    std::lock_guard lock(FLock);
    FName = std::move(name);
}

std::string TIdThread::TerminatingException() const {
    std::lock_guard lock(FLock);
    return FTerminatingException;
}

const std::type_info* TIdThread::TerminatingExceptionClass() const {
    std::lock_guard lock(FLock);
    return FTerminatingExceptionClass;
}

TIdThreadOptions TIdThread::Options() const {
    std::lock_guard lock(FLock);
    return FOptions;
}

void TIdThread::ReleaseRunData() {
    // No thread of ours carries a per-run data object: only the phase's flag is cleared.
    std::lock_guard lock(FLock);
    FOptions.Exclude(itoReqCleanup);
}

void TIdThread::ReportTerminatingException(const std::exception_ptr& AException) {
    if (OnException) {
        OnException(*this, AException);
    }
}

bool TIdThread::ContinueAfterException(const std::exception_ptr&) {
    return false;
}

void TIdThread::ThreadMain() {
    NameOsThread();
    try {
        try {
            ThreadStarting();
            RunLoop();
        } catch (...) {
            ThreadFinishing();
            throw;
        }
        ThreadFinishing();
    } catch (...) {
        const TCaughtException caught = CaughtException();
        {
            std::lock_guard lock(FLock);
            FTerminatingException = caught.Message;
            FTerminatingExceptionClass = caught.Class;
        }
        // The report runs on this thread before Terminate, while the exception is still current.
        ReportTerminatingException(std::current_exception());
        Terminate();
    }
}

void TIdThread::NameOsThread() {
    std::string name;
    {
        std::lock_guard lock(FLock);
        if (FName.empty()) {
            // typeid of *this gives the most derived class, so an unnamed thread is named after
            // its own class.
            FName = ReadableTypeName(typeid(*this));
        }
        name = FName;
    }
    OsNameCurrentThread(name);
}

void TIdThread::RunLoop() {
    while (!Terminated()) {
        // Stopping always terminates (no suspend mode), so a stopped thread can only leave.
        if (Stopped()) {
            NotifyStopped();
            // NotifyStopped may change the state, so it is checked again before leaving.
            if (Stopped()) {
                break;
            }
        }
        {
            std::lock_guard lock(FLock);
            FOptions.Include(itoReqCleanup);
        }
        try {
            RunPhase();
        } catch (...) {
            Terminate();
            ReleaseRunData();
            throw;
        }
        ReleaseRunData();
    }
}

void TIdThread::RunPhase() {
    try {
        RunStarting();
        RunSteps();
    } catch (...) {
        RunFinished();
        throw;
    }
    RunFinished();
}

void TIdThread::RunSteps() {
    // With Loop off, a phase is one step and RunLoop starts the next phase; with it on, steps
    // repeat inside one phase until Stopped.
    if (!Loop()) {
        RunOneStep();
        return;
    }
    while (!Stopped()) {
        RunOneStep();
    }
}

void TIdThread::RunOneStep() {
    try {
        RunStep();
    } catch (...) {
        // When ContinueAfterException returns true, the exception is dropped and the next step
        // runs.
        if (!ContinueAfterException(std::current_exception())) {
            Terminate();
            throw;
        }
    }
}
