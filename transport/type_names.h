#pragma once

// What only the compiler knows at run time: the readable name of a type and the type of the
// exception being handled. One file per compiler family implements it (compiler_gnu.cpp for g++,
// clang++ and mingw-w64's g++), together with EException's record of the raising code's address.

#include <string>
#include <typeinfo>

// "TUdpServer", "std::runtime_error"; the compiler's own name when it cannot be made readable.
std::string ReadableTypeName(const std::type_info& type);

// The type of the exception being handled; null outside a handler.
const std::type_info* CurrentExceptionType();
