#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// The texts of every window's error boxes, UTF-8. They are French in both interface languages.

// The box that reports a failure while the main window is created, before any window exists.
inline constexpr char kStartupErrorTitle[] = "Erreur d'application";

// The text of the box for an exception that left a handler: the message of the innermost nested
// exception, with "." added when its last character has a code above that of ".".
std::string ErrorBoxText(const std::exception& e);

// "Exception %s dans le module %s en %p.\r\n%s%s\r\n": the exception's class name, the module's
// file name, the raise address relative to the module's image (16 upper-case hexadecimal digits),
// the message, and "." when the message is not empty and does not end with "." already.
std::string StartupErrorText(std::string_view className, std::string_view moduleName,
                             std::uintptr_t address, std::string_view message);

// The text above for `e` raised in the program `moduleName`: its dynamic class name and, for the
// system's own exceptions, the address where it was raised (0 for any other exception).
std::string StartupErrorText(const std::exception& e, std::string_view moduleName);
