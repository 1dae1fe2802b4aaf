/*
 * POSIX side of TNewFile, where FFile holds the descriptor. The constructor opens the file,
 * WriteAll loops over partial writes, Flush calls fsync, and Close releases the descriptor.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "discovery/new_file.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
constexpr mode_t kOwnerOnlyMode = 0600;

}  // namespace

TNewFile::TNewFile(const std::string& path, bool ownerOnly) {
    // The mode applies only when the file is created: an existing file keeps its permissions.
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC,
                                ownerOnly ? kOwnerOnlyMode : kNewFileMode);
    if (descriptor < 0) {
        FError = errno;
        return;
    }
    FFile = descriptor;
}

bool TNewFile::WriteAll(std::string_view octets) {
    while (!octets.empty()) {
        const ssize_t written = write(static_cast<int>(FFile), octets.data(), octets.size());
        // A write interrupted by a signal before it wrote anything is tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A zero result while octets remain would loop forever, so it fails with EIO.
        if (written <= 0) {
            FError = written < 0 ? errno : EIO;
            return false;
        }
        octets.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool TNewFile::Flush() {
    if (fsync(static_cast<int>(FFile)) != 0) {
        FError = errno;
        return false;
    }
    return true;
}

bool TNewFile::Close() {
    if (FFile == kClosed) {
        return false;
    }
    const int descriptor = static_cast<int>(FFile);
    // The descriptor is marked closed before close(), so the destructor's later Close returns
    // false without touching it.
    FFile = kClosed;
    if (close(descriptor) != 0) {
        // The first failure's code wins: a close error never replaces an earlier write error.
        FError = FError != 0 ? FError : errno;
        return false;
    }
    return true;
}
