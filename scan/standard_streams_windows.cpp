#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "scan/standard_streams.h"

void WriteStandardOutputAsIs() {
    // The runtime's text mode would write every "\n" as "\r\n".
    _setmode(_fileno(stdout), _O_BINARY);
}

bool StandardErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}
