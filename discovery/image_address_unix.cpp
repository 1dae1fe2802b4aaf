/*
 * Finds the image holding an address with dladdr and subtracts that image's load base.
 */
#include <dlfcn.h>

#include "discovery/image_address.h"

std::uintptr_t ImageRelativeAddress(const void* address) {
    Dl_info info{};
    // A null address, or one in no loaded image, gives 0.
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fbase == nullptr) {
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(address) -
           reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}
