#pragma once

// Files that are read and written whole: a state, an output rewritten after each round. A
// writer replaces the file so that a reader, or the file after a crash or a power cut, finds the
// old content or the new one, never a part of either.

#include <cstdint>
#include <string>
#include <string_view>

struct TWholeFileRead {
    int Error = 0;         // the system's code (errno, GetLastError); 0 when read
    bool Missing = false;  // the file does not exist (Error is then 0)
    std::string Octets;
};

// The file at `path` (UTF-8).
TWholeFileRead ReadWholeFile(const std::string& path);

// Writes `octets` as the whole file at `path`: a new file in the same folder, flushed to disk,
// then renamed over the old one (and, on Linux, the folder flushed too). A `secret` file is
// readable by its owner alone. 0, or the system's code of the failure, the old file untouched.
int ReplaceWholeFile(const std::string& path, std::string_view octets, bool secret);

// Removes the new files that writers of `path` left behind when they were killed before their
// rename; only for the holder of its lock (TFileLock), while no other writer can be under way.
void RemoveLeftoversOf(const std::string& path);

// An exclusive hold on `path` for the life of the object, through a lock file beside it
// ("path.lock"), so that two runs never write one file at once. The lock file stays.
class TFileLock {
  public:
    explicit TFileLock(const std::string& path);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Another process holds it.
    bool HeldElsewhere() const { return FHeldElsewhere; }
    // The system's code when the lock file could not be opened or locked otherwise; else 0.
    int Error() const { return FError; }

  private:
    std::intptr_t FHandle = -1;
    bool FHeldElsewhere = false;
    int FError = 0;
};
