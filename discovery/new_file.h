#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A file created, or emptied when it exists, for writing; closed on destruction. Failures are the
// system's error codes (errno on Linux, GetLastError on Windows), for SystemErrorText.
class TNewFile {
  public:
    // `path` in UTF-8. Error() tells whether the file could be created.
    explicit TNewFile(const std::string& path);
    ~TNewFile();
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;

    // 0 once created; the system's code of the failure otherwise.
    int Error() const { return FError; }
    // Writes every octet, then closes the file: some file systems report a failed write only
    // when the file is closed. True when both succeeded.
    bool WriteAllAndClose(std::string_view octets);

  private:
    // Per system.
    bool WriteAll(std::string_view octets);
    bool Close();  // false when nothing was open

    // The descriptor on Linux, the handle's value on Windows; kClosed when none is open.
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t FFile = kClosed;
    int FError = 0;
};
