#include <windows.h>

#include <string>

#include "discovery/data_files.h"

namespace {

constexpr DWORD kFirstRoom = MAX_PATH;
constexpr DWORD kLongestPath = 32768;

// The program's own file; a longer path than the room given comes back cut, so the room grows.
std::wstring ProgramFile() {
    for (DWORD room = kFirstRoom; room <= kLongestPath; room *= 2) {
        std::wstring path(room, L'\0');
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), room);
        if (length < room) {
            path.resize(length);
            return path;
        }
    }
    return {};
}

}  // namespace

std::filesystem::path IeeeDataFolder() {
    return std::filesystem::path(ProgramFile()).parent_path() / "ieee-data";
}

std::filesystem::path EnterpriseListing() {
    return std::filesystem::path(ProgramFile()).parent_path() / "enterprises.tsv";
}
