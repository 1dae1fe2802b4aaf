#pragma once

#include <QString>
#include <cstdint>
#include <exception>

// The box that reports a failure while the main window is created, before any window exists.
inline constexpr char kStartupErrorTitle[] = "Erreur d'application";

// "Exception %s dans le module %s en %p.\r\n%s%s\r\n": the exception's class name, the module's
// file name, the raise address relative to the module's image (16 upper-case hexadecimal digits),
// the message, and "." when the message is not empty and does not end with "." already.
QString StartupErrorText(const QString& className, const QString& moduleName,
                         std::uintptr_t address, const QString& message);

// The text above for `e`: its dynamic class name, the executable's file name and, for the system's
// own exceptions, the address where it was raised (0 for any other exception).
QString StartupErrorText(const std::exception& e);

// Shows the box titled kStartupErrorTitle with an error icon and an OK button.
void ShowStartupError(const std::exception& e);
