#include "discovery/new_file.h"

TNewFile::~TNewFile() {
    Close();
}

bool TNewFile::WriteAllAndClose(std::string_view octets) {
    const bool written = WriteAll(octets);
    return Close() && written;
}
