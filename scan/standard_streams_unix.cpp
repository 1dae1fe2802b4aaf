#include <unistd.h>

#include "scan/standard_streams.h"

void PrepareStandardStreams() {
    // Linux writes the octets as they are.
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::string ProgressLineClearing() {
    // Back to the start, then erase to the end of the line.
    return "\r\033[K";
}
