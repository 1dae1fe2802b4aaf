#pragma once

#include <exception>
#include <string>

// Base of every exception that the system raises on purpose (transport and window).
class EException : public std::exception {
  public:
    // Records the code address of the caller, shown by the start-up error box (with the
    // compiler's specifics, transport/compiler_gnu.cpp).
    explicit EException(std::string message);

    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const { return FMessage; }
    const void* RaiseAddress() const { return FRaiseAddress; }

  private:
    std::string FMessage;
    const void* FRaiseAddress;
};

// A failed operating-system call, with the system's error code.
class EOSError : public EException {
  public:
    explicit EOSError(int errorCode);

    int ErrorCode() const { return FErrorCode; }

  private:
    int FErrorCode;
};

// Raises EOSError for the system error code (errno on Linux, GetLastError on Windows).
[[noreturn]] void RaiseLastOSError(int errorCode);
