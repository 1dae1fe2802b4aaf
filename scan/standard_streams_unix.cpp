#include <unistd.h>

#include "scan/standard_streams.h"

void WriteStandardOutputAsIs() {
    // Linux writes the octets as they are.
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}
