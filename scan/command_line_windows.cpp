/*
 * Re-splits the system's wide command line into UTF-8 arguments, and falls back to argv when it
 * cannot be split.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>

#include "discovery/utf8.h"
#include "scan/command_line.h"

namespace {

struct TLocalFree {
    void operator()(wchar_t** arguments) const { ::LocalFree(arguments); }
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    int count = 0;
    // The array from CommandLineToArgvW is freed with LocalFree when wide leaves scope, on either
    // return.
    const std::unique_ptr<wchar_t*[], TLocalFree> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) {
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
    }
    return arguments;
}
