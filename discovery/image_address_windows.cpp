#include <windows.h>

#include "discovery/image_address.h"

std::uintptr_t ImageRelativeAddress(const void* address) {
    HMODULE image = nullptr;
    // A module's handle is the address where its image starts.
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (address == nullptr || !::GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &image)) {
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(image);
}
