/*
 * Gives a fixed system folder on Unix; nothing here checks that it exists.
 */
#include "discovery/vendor_registry.h"

std::filesystem::path IeeeDataFolder() {
    return "/usr/share/ieee-data";
}
