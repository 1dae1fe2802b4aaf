/*
 * Shared TNewFile steps: close on destruction, and write, an optional flush, then a close that
 * runs even after a failed write.
 */
#include "discovery/new_file.h"

TNewFile::~TNewFile() {
    Close();
}

bool TNewFile::WriteAllAndClose(std::string_view octets, bool durable) {
    const bool written = WriteAll(octets) && (!durable || Flush());
    return Close() && written;
}
