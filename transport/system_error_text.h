#pragma once

#include <string>

// The system's text, in UTF-8, for one of its error codes: an errno value on Linux, a
// GetLastError value on Windows.
std::string SystemErrorText(int errorCode);
