#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <typeinfo>

#include "transport/thread.h"

// What Stop does to a running thread. Only termination is built: no thread of ours is ever
// suspended and resumed.
enum TIdThreadStopMode { smTerminate };

enum TIdThreadOption { itoStopped, itoReqCleanup, itoDataOwner, itoTag };

// A set of TIdThreadOption.
class TIdThreadOptions {
  public:
    bool Contains(TIdThreadOption option) const { return (FBits & Bit(option)) != 0; }
    void Include(TIdThreadOption option) { FBits = static_cast<std::uint8_t>(FBits | Bit(option)); }
    void Exclude(TIdThreadOption option) {
        FBits = static_cast<std::uint8_t>(FBits & ~Bit(option));
    }
    friend bool operator==(TIdThreadOptions, TIdThreadOptions) = default;

  private:
    static std::uint8_t Bit(TIdThreadOption option) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(option));
    }
    std::uint8_t FBits = 0;
};

// A thread that repeats RunStep until it is stopped. An exception that leaves a run step ends the
// thread: its type and message are kept (TerminatingExceptionClass, TerminatingException) and
// OnException, when set, is told on this thread. Created suspended; Start lets it run, Stop asks it
// to finish at the end of its current step. Every stop and start decision is taken under FLock,
// by the thread itself and by its owner.
class TIdThread : public TThread {
  public:
    TIdThread(bool loop, std::string name);
    ~TIdThread() override;

    void Start() override;
    virtual void Stop();
    void Terminate() override;
    // Stop requested, not yet started, or terminated.
    bool Stopped() const;

    bool Loop() const;
    void SetLoop(bool loop);
    std::string Name() const;
    // Names the OS thread too when it starts; set it before Start.
    void SetName(std::string name);
    TIdThreadStopMode StopMode() const { return smTerminate; }
    std::string TerminatingException() const;
    // Null until an exception has ended the thread.
    const std::type_info* TerminatingExceptionClass() const;

    // Set before Start; called on this thread.
    std::function<void(TIdThread& AThread, const std::exception_ptr& AException)> OnException;

  protected:
    void Execute() final { ThreadMain(); }

    virtual void RunFinished() {}
    virtual void ThreadFinishing() {}
    virtual void ThreadStarting() {}
    virtual void RunStarting() {}
    virtual void ReleaseRunData();
    virtual void ReportTerminatingException(const std::exception_ptr& AException);
    virtual void NotifyStopped() {}
    // Whether the loop goes on after RunStep raised AException; by default it does not.
    virtual bool ContinueAfterException(const std::exception_ptr& AException);
    virtual void RunStep() = 0;

    TIdThreadOptions Options() const;

  private:
    void ThreadMain();
    void NameOsThread();
    void RunLoop();
    void RunPhase();
    void RunSteps();
    void RunOneStep();

    mutable std::recursive_mutex FLock;  // re-entrant: Stop terminates while holding it
    bool FLoop;
    std::string FName;
    TIdThreadOptions FOptions;
    std::string FTerminatingException;
    const std::type_info* FTerminatingExceptionClass = nullptr;
};
