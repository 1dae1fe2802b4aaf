#pragma once

#include <windows.h>

#include <streambuf>
#include <string>

// A stream buffer that writes UTF-8 text to a Windows console as its wide characters, which the
// console shows whatever its code page. Text waits for a flush; a character that a flush would
// cut in two waits for the next one.
class TConsoleOutput : public std::streambuf {
  public:
    explicit TConsoleOutput(HANDLE console) : FConsole(console) {}

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    HANDLE FConsole;
    std::string FPending;
};
