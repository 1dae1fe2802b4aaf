#pragma once

#include <string>
#include <vector>

// The program's arguments as UTF-8 text, the program's name first, so that the same typed text
// gives the same filter and the same community octets on every system. Linux hands `main` the
// octets the terminal typed (UTF-8); Windows hands it the ANSI code page's, which cannot hold
// every character, so there they are read again from the system's wide command line.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);
