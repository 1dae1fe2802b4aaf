#pragma once

// Standard output and standard error as the scanner uses them, on each system.

// Standard output takes the octets as they are written: the outputs bring their own line ends
// (CSV's "\r\n"), which no runtime must translate.
void WriteStandardOutputAsIs();

// Whether standard error is a terminal, where a progress line can be redrawn in place.
bool StandardErrorIsTerminal();
