// Whole files through POSIX: rename is atomic on one file system, fsync makes it durable.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "discovery/new_file.h"
#include "scan/whole_file.h"

namespace {

// The lock file is readable and writable by its owner alone, further narrowed by the process
// umask.
constexpr mode_t kLockMode = 0600;

// The folder's own entry flushed, so that the rename outlives a power cut.
int FlushFolder(const std::string& path) {
    // A bare file name has an empty parent, and then the current folder is flushed, since that is
    // where the rename happened.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    // The fsync code is taken before close, which could overwrite errno.
    const int error = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return error;
}

}  // namespace

TWholeFileRead ReadWholeFile(const std::string& path) {
    TWholeFileRead read;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Missing only when the open failed with ENOENT; any other failure, such as a lack of
        // permission, reports its errno instead.
        read.Missing = errno == ENOENT;
        read.Error = read.Missing ? 0 : errno;
        return read;
    }
    // A read error sets badbit; the stream keeps no system code, so EIO stands in.
    read.Octets.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        read.Error = EIO;
    }
    return read;
}

int ReplaceWholeFile(const std::string& path, std::string_view octets, bool secret) {
    // The process id keeps two processes' new files apart; RemoveLeftoversOf looks for this same
    // ".new-" prefix.
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    TNewFile file(temporary, secret);
    if (file.Error() != 0) {
        return file.Error();
    }
    int error = file.WriteAllAndClose(octets, true) ? 0 : file.Error();
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // On a failed write or rename the new file is removed and the old one stays as it was.
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    // Once the rename succeeded, a failed folder flush is still reported, although the new content
    // is already in place.
    return FlushFolder(path);
}

void RemoveLeftoversOf(const std::string& path) {
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + ".new-";
    std::error_code error;
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    // A folder that cannot be opened, or a file that cannot be removed, is passed over without an
    // error.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

TFileLock::TFileLock(const std::string& path) {
    const int descriptor = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kLockMode);
    if (descriptor < 0) {
        FError = errno;
        return;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting; the lock belongs
    // to this open file, so a second TFileLock in the same process is refused as well.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        FHeldElsewhere = errno == EWOULDBLOCK;
        FError = FHeldElsewhere ? 0 : errno;
        close(descriptor);
        return;
    }
    FHandle = descriptor;
}

TFileLock::~TFileLock() {
    if (FHandle >= 0) {
        close(static_cast<int>(FHandle));  // and with it the lock
    }
}
