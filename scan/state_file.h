#pragma once

#include <optional>
#include <string>

#include "scan/inventory.h"
#include "scan/whole_file.h"
#include "transport/exception.h"

// A state or output file that cannot be used; the message, in the chosen language, names it and
// says why.
class EFileError : public EException {
  public:
    using EException::EException;
};

// The inventory kept between runs (--state), held for the whole run: locked against other runs
// first, then read. Raises EFileError when another run holds it, when it cannot be read, and
// when it is empty or no inventory, in which case it is left as it is.
class TStateFile {
  public:
    TStateFile(std::string path, bool french);

    // What the file held; none when there was no file yet.
    const std::optional<TInventory>& Previous() const { return FPrevious; }
    // Replaces the file with `inventory` (see ReplaceWholeFile). Raises EFileError when it cannot.
    void Write(const TInventory& inventory) const;

  private:
    std::string FPath;
    bool FFrench;
    TFileLock FLock;
    std::optional<TInventory> FPrevious;
};

// Writes `octets` as the whole file at `path` when it does not hold them already. Raises
// EFileError when it cannot.
void WriteOutputFile(const std::string& path, const std::string& octets, bool french);
