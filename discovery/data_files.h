#pragma once

// Where the listings that name makers are: Debian's data packages on Linux; on Windows the files
// beside the program, where its package puts them.

#include <filesystem>

// The IEEE registries' listings of MAC prefixes: Debian's ieee-data, or the folder "ieee-data".
std::filesystem::path IeeeDataFolder();
// IANA's private enterprise numbers, tab-separated: Debian's libwireshark-data, or the file
// "enterprises.tsv".
std::filesystem::path EnterpriseListing();
