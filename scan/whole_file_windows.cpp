// Whole files through Win32: MoveFileEx replaces a file in one step and, asked to, only once the
// move is on the disk.
#include <windows.h>

#include <cstdint>

#include "discovery/new_file.h"
#include "scan/whole_file.h"
#include "transport/wide_text_windows.h"

namespace {

// The last Win32 error code as the int that this file's results and error fields carry.
int LastError() {
    return static_cast<int>(::GetLastError());
}

}  // namespace

// A missing file or folder is not counted as a failure: it sets Missing and leaves Error at 0, so
// callers can tell absence from a read that went wrong.
TWholeFileRead ReadWholeFile(const std::string& path) {
    TWholeFileRead read;
    // Opened with read sharing only, so other readers may open the file at the same time but a
    // writer may not while it is read.
    const HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const int error = LastError();
        read.Missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        read.Error = read.Missing ? 0 : error;
        return read;
    }
    // The file is read in 64 KiB chunks on the stack and appended to Octets until ReadFile returns
    // false or returns zero octets, which marks the end of the file.
    char buffer[64 * 1024];
    DWORD count = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) {
        read.Octets.append(buffer, count);
    }
    if (count != 0) {
        read.Error = LastError();
    }
    ::CloseHandle(file);
    return read;
}

int ReplaceWholeFile(const std::string& path, std::string_view octets, bool secret) {
    // The temporary name adds the process id, for example "a.cfg.new-1234", so two processes never
    // share a temporary; RemoveLeftoversOf finds these files by the same ".new-" suffix.
    const std::string temporary = path + ".new-" + std::to_string(::GetCurrentProcessId());
    TNewFile file(temporary, secret);
    if (file.Error() != 0) {
        return file.Error();
    }
    int error = file.WriteAllAndClose(octets, true) ? 0 : file.Error();
    // The move is tried only after the whole content is written. MOVEFILE_WRITE_THROUGH makes the
    // call return only once the move is on the disk.
    if (error == 0 && !::MoveFileExW(Utf8ToWide(temporary).c_str(), Utf8ToWide(path).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
    }
    // After any failure the temporary is deleted, so no ".new-" file stays behind for it.
    if (error != 0) {
        ::DeleteFileW(Utf8ToWide(temporary).c_str());
    }
    return error;
}

// FindFirstFileW gives bare names, so the folder part of `path` up to its last slash or backslash
// is put back in front: "C:\data\a.cfg" and a match "a.cfg.new-1234" give
// "C:\data\a.cfg.new-1234". A path with no folder leaves the name relative.
void RemoveLeftoversOf(const std::string& path) {
    const std::wstring file = Utf8ToWide(path);
    const std::size_t slash = file.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : file.substr(0, slash + 1);
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((file + L".new-*").c_str(), &found);
    // No leftovers, or a failed search, means there is nothing to delete.
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        ::DeleteFileW((folder + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// A lock file opened without sharing: a second open fails while the first is held.
TFileLock::TFileLock(const std::string& path) {
    // With share mode 0 and OPEN_ALWAYS, "<path>.lock" is created when it is missing, and any
    // other open fails while this handle stays open.
    const HANDLE file =
        ::CreateFileW(Utf8ToWide(path + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FError = LastError();
        // A sharing violation means another holder has the lock. It is reported as FHeldElsewhere
        // with FError 0, not as an error.
        FHeldElsewhere = FError == ERROR_SHARING_VIOLATION;
        FError = FHeldElsewhere ? 0 : FError;
        return;
    }
    // The handle is stored as an integer; -1 is the integer value of INVALID_HANDLE_VALUE.
    FHandle = reinterpret_cast<std::intptr_t>(file);
}

// Closing the handle releases the lock; the ".lock" file itself stays on the disk.
TFileLock::~TFileLock() {
    if (FHandle != -1) {
        ::CloseHandle(reinterpret_cast<HANDLE>(FHandle));
    }
}
