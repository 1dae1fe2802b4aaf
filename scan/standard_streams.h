#pragma once

#include <string>

// Standard output and standard error as the scanner uses them, on each system. The scanner
// writes UTF-8 text to std::cout and std::cerr. Into a file or a pipe it goes as those octets,
// and the outputs bring their own line ends (CSV's "\r\n"), which no runtime must translate. A
// Windows console shows octets in its own code page, so there the text goes as the console's
// wide characters.

// Sets the streams up as above; once, before anything is written.
void PrepareStandardStreams();

// Whether standard error is a terminal, where a progress line can be redrawn in place.
bool StandardErrorIsTerminal();

// What blanks the line of standard error's terminal that a progress line took and brings the
// cursor back to its start.
std::string ProgressLineClearing();
