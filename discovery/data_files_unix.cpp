/*
 * Gives the fixed Debian data-package paths of the two listings.
 */
#include "discovery/data_files.h"

std::filesystem::path IeeeDataFolder() {
    return "/usr/share/ieee-data";
}

std::filesystem::path EnterpriseListing() {
    return "/usr/share/wireshark/enterprises.tsv";
}
