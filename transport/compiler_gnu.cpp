// The compiler's specifics, for the GNU family (g++, clang++, mingw-w64's g++): its ABI library
// and its built-ins.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "transport/exception.h"
#include "transport/type_names.h"

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? std::string(name.get()) : std::string(type.name());
}

const std::type_info* CurrentExceptionType() {
    return abi::__cxa_current_exception_type();
}

// Never inlined, so that the return address is in the code that raises.
[[gnu::noinline]] EException::EException(std::string message)
    : FMessage(std::move(message)), FRaiseAddress(__builtin_return_address(0)) {}
