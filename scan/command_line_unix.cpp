/*
 * Copies argv unchanged, with the program's name first.
 */
#include "scan/command_line.h"

std::vector<std::string> CommandLineArguments(int argc, char* argv[]) {
    return {argv, argv + argc};
}
