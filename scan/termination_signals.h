#pragma once

#include <functional>
#include <thread>

// Ctrl-C and the system's request to terminate, as the scanner takes them: the first one asks the
// scan to stop and print what it found; a second Ctrl-C ends the process at once.

// Installs the handlers for the rest of the process.
void CatchTerminationSignals();

// The signal that asked to stop (SIGINT 2, SIGTERM 15), or 0 while none did. Never blocks.
int TerminationSignal();

// A thread running `body` that the termination signals never interrupt: they go to the thread
// that waits in the scan loop, and wake it there.
std::thread ThreadWithoutTerminationSignals(std::function<void()> body);
