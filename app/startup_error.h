#pragma once

#include <exception>

// Shows the box that reports a failure while the main window is created (kStartupErrorTitle, its
// text StartupErrorText of `e` in this program) with an error icon and an OK button.
void ShowStartupError(const std::exception& e);
