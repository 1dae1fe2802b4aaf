/*
 * Windows side of TNewFile. FFile holds the handle as an integer, and Handle casts it back. Writes
 * go in pieces of at most 2^30 octets, Flush calls FlushFileBuffers, and Close releases the
 * handle.
 */
#include <windows.h>

#include <algorithm>

#include "discovery/new_file.h"
#include "transport/wide_text_windows.h"

namespace {

// WriteFile counts in DWORDs; larger pieces go in several calls.
constexpr std::size_t kLargestPiece = 1u << 30;

HANDLE Handle(std::intptr_t file) {
    return reinterpret_cast<HANDLE>(file);
}

}  // namespace

// ownerOnly is ignored here, so the file takes its folder's permissions. Share mode 0 shuts other
// openers out while the handle is open, and CREATE_ALWAYS empties an existing file.
TNewFile::TNewFile(const std::string& path, bool /*ownerOnly*/) {
    const HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FError = static_cast<int>(::GetLastError());
        return;
    }
    FFile = reinterpret_cast<std::intptr_t>(file);
}

bool TNewFile::WriteAll(std::string_view octets) {
    while (!octets.empty()) {
        // The cap keeps each piece within a DWORD. For example, 3 GiB goes as three calls of 1 GiB
        // each.
        const auto piece = static_cast<DWORD>(std::min(octets.size(), kLargestPiece));
        DWORD written = 0;
        // A call that writes zero octets counts as a failure; otherwise the loop would never end.
        if (!::WriteFile(Handle(FFile), octets.data(), piece, &written, nullptr) || written == 0) {
            FError = static_cast<int>(::GetLastError());
            return false;
        }
        octets.remove_prefix(written);
    }
    return true;
}

bool TNewFile::Flush() {
    if (!::FlushFileBuffers(Handle(FFile))) {
        FError = static_cast<int>(::GetLastError());
        return false;
    }
    return true;
}

bool TNewFile::Close() {
    if (FFile == kClosed) {
        return false;
    }
    const HANDLE file = Handle(FFile);
    // As on Linux, the handle is marked closed first, and an earlier failure's code is kept over
    // the close error.
    FFile = kClosed;
    if (!::CloseHandle(file)) {
        FError = FError != 0 ? FError : static_cast<int>(::GetLastError());
        return false;
    }
    return true;
}
