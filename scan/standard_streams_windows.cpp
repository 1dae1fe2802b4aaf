#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "scan/console_output_windows.h"
#include "scan/standard_streams.h"

namespace {

// Columns assumed when the console does not tell its width.
constexpr SHORT kDefaultColumns = 80;

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// One standard stream that writes to a console, as long as the program runs: at its end the
// stream gets its runtime buffer back, which outlives this one.
class TConsoleStream {
  public:
    TConsoleStream(std::ostream& stream, HANDLE console)
        : FStream(stream), FOutput(console), FRuntimeBuffer(stream.rdbuf(&FOutput)) {}
    ~TConsoleStream() {
        FStream.flush();
        FStream.rdbuf(FRuntimeBuffer);
    }
    TConsoleStream(const TConsoleStream&) = delete;
    TConsoleStream& operator=(const TConsoleStream&) = delete;

  private:
    std::ostream& FStream;
    TConsoleOutput FOutput;
    std::streambuf* FRuntimeBuffer;
};

std::optional<TConsoleStream> OutputConsole;
std::optional<TConsoleStream> ErrorConsole;

}  // namespace

void PrepareStandardStreams() {
    // The runtime's text mode would write every "\n" as "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsConsole(output)) {
        OutputConsole.emplace(std::cout, output);
    }
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(error)) {
        ErrorConsole.emplace(std::cerr, error);
    }
}

bool StandardErrorIsTerminal() {
    // Not _isatty, which says yes for every character device, NUL among them.
    return IsConsole(::GetStdHandle(STD_ERROR_HANDLE));
}

std::string ProgressLineClearing() {
    // A console takes no escape sequence unless asked (and before Windows 10 not at all): the
    // line is overwritten with spaces, short of the last column, where the cursor would wrap.
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    const SHORT columns = ::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &screen)
                              ? screen.dwSize.X
                              : kDefaultColumns;
    return '\r' + std::string(static_cast<std::size_t>(std::max<SHORT>(columns - 1, 0)), ' ') +
           '\r';
}
