#pragma once

#include <cstdint>

// The address of code relative to the start of the executable image (program or library) that
// holds it, as the start-up error box reports it; 0 when no image holds it or it is null.
std::uintptr_t ImageRelativeAddress(const void* address);
