#pragma once

#include <string>

// The operating system's thread services that the transport needs.

// The calling thread's number as the system's tools show it.
unsigned OsCurrentThreadId();

// Whether the calling thread is the process's main thread, which is the window thread.
bool OsIsMainThread();

// Names the calling thread for debuggers and the system's tools; the system may keep only the
// start of the name.
void OsNameCurrentThread(const std::string& name);
