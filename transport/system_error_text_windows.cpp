#include <windows.h>

#include "transport/system_error_text.h"
#include "transport/wide_text_windows.h"

std::string SystemErrorText(int errorCode) {
    wchar_t buffer[512];
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, static_cast<DWORD>(errorCode), 0, buffer,
                                    sizeof buffer / sizeof buffer[0], nullptr);
    // The system ends its texts with a line break, which would dangle at the end of a message.
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n' ||
                          buffer[length - 1] == L' ')) {
        --length;
    }
    return WideToUtf8(std::wstring(buffer, length));
}
