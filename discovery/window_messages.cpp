/*
 * Builds error-box texts from exceptions. ErrorBoxText takes the innermost nested message and ends
 * it with a full stop. StartupErrorText writes the class, module, image-relative address and
 * message in French.
 */
#include "discovery/window_messages.h"

#include <cstdio>
#include <typeinfo>

#include "discovery/image_address.h"
#include "transport/exception.h"
#include "transport/type_names.h"

namespace {

std::string InnermostMessage(const std::exception& e) {
    try {
        // This throws only when e also derives from std::nested_exception and holds one; otherwise
        // nothing is thrown and e's own message is used.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        return InnermostMessage(inner);
    } catch (...) {
        // A nested object that is no std::exception carries no message; the outer one speaks.
    }
    return e.what();
}

std::string AddressText(std::uintptr_t address) {
    char text[2 * sizeof(std::uint64_t) + 1];
    // Sixteen upper-case hex digits and the terminator fill the buffer exactly; a 32-bit address
    // is padded with zeros.
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(address));
    return text;
}

}  // namespace

std::string ErrorBoxText(const std::exception& e) {
    std::string text = InnermostMessage(e);
    // The last octet of a character beyond ASCII is above "." too.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text.push_back('.');
    }
    return text;
}

std::string StartupErrorText(std::string_view className, std::string_view moduleName,
                             std::uintptr_t address, std::string_view message) {
    // Here any ending other than '.' gets the dot.
    const bool addDot = !message.empty() && message.back() != '.';
    std::string text = "Exception ";
    text.append(className).append(" dans le module ").append(moduleName).append(" en ");
    text.append(AddressText(address)).append(".\r\n").append(message);
    return text.append(addDot ? ".\r\n" : "\r\n");
}

std::string StartupErrorText(const std::exception& e, std::string_view moduleName) {
    // Only EException carries a raise address; any other exception passes nullptr to
    // ImageRelativeAddress.
    const auto* own = dynamic_cast<const EException*>(&e);
    return StartupErrorText(ReadableTypeName(typeid(e)), moduleName,
                            ImageRelativeAddress(own != nullptr ? own->RaiseAddress() : nullptr),
                            e.what());
}
