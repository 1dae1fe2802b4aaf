#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A file created, or emptied when it exists, for writing; closed on destruction. Failures are the
// system's error codes (errno on Linux, GetLastError on Windows), for SystemErrorText.
class TNewFile {
  public:
    // `path` in UTF-8. Error() tells whether the file could be created. A file made `ownerOnly` is
    // readable by its owner alone where the system says so at creation (Linux); Windows gives a
    // new file its folder's permissions.
    explicit TNewFile(const std::string& path, bool ownerOnly = false);
    ~TNewFile();
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // 0 while nothing failed; the system's code of the first failure otherwise.
    int Error() const { return FError; }
    // Writes every octet, when `durable` has the system put them on the disk, then closes the
    // file: some file systems report a failed write only when the file is closed. True when all
    // succeeded.
    bool WriteAllAndClose(std::string_view octets, bool durable = false);

  private:
    // Per system; each keeps the system's code of its failure in FError.
    bool WriteAll(std::string_view octets);
    bool Flush();
    bool Close();  // false when nothing was open

    // The descriptor on Linux, the handle's value on Windows; kClosed when none is open.
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t FFile = kClosed;
    int FError = 0;
};
