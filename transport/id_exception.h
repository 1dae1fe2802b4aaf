#pragma once

#include <string>
#include <utility>

#include "transport/exception.h"

// The transport's exceptions; every message is the French text the window shows.
class EIdException : public EException {
  public:
    using EException::EException;
};

// A platform socket call failed; LastError is the Windows Sockets code of the failure.
class EIdSocketError : public EIdException {
  public:
    EIdSocketError(int lastError, std::string message)
        : EIdException(std::move(message)), FLastError(lastError) {}

    int LastError() const { return FLastError; }

  private:
    int FLastError;
};

// Socket error 10038: the handle is not a socket.
class EIdNotASocket : public EIdSocketError {
  public:
    using EIdSocketError::EIdSocketError;
};

class EIdSocketHandleError : public EIdException {
  public:
    using EIdException::EIdException;
};

class EIdPackageSizeTooBig : public EIdSocketHandleError {
  public:
    EIdPackageSizeTooBig();
};

class EIdNotAllBytesSent : public EIdSocketHandleError {
  public:
    EIdNotAllBytesSent();
};

class EIdCouldNotBindSocket : public EIdSocketHandleError {
  public:
    // `cause`: the system's failure, whose message follows this one's.
    explicit EIdCouldNotBindSocket(const EIdSocketError& cause);

    // The Windows Sockets code of the cause; 0 when the system did not fail.
    int LastError() const { return FLastError; }

  private:
    int FLastError;
};

class EIdCanNotBindPortInRange : public EIdSocketHandleError {
  public:
    EIdCanNotBindPortInRange(int portMin, int portMax);
};

class EIdInvalidPortRange : public EIdSocketHandleError {
  public:
    EIdInvalidPortRange(int portMin, int portMax);
};

class EIdCannotSetIPVersionWhenConnected : public EIdSocketHandleError {
  public:
    EIdCannotSetIPVersionWhenConnected();
};

class EIdStackError : public EIdException {
  public:
    using EIdException::EIdException;
};

// The platform's socket library could not be started (Windows only: elsewhere nothing starts).
class EIdStackInitializationFailed : public EIdStackError {
  public:
    using EIdStackError::EIdStackError;
};

class EIdStackSetSizeExceeded : public EIdStackError {
  public:
    EIdStackSetSizeExceeded();
};

class EIdIPVersionUnsupported : public EIdStackError {
  public:
    EIdIPVersionUnsupported();
};
