#include "winapp/save_dialog.h"

#include <commdlg.h>

#include <algorithm>

namespace {

// Room for the full name that the dialog gives back.
constexpr std::size_t kFileNameCapacity = 32768;

// The system's form of the filter: each text and pattern ends with a null character, and the
// whole with a second one.
std::wstring SystemFilter(std::wstring filter) {
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.push_back(L'\0');
    return filter;
}

}  // namespace

bool TSaveDialog::Execute(HWND owner) {
    const std::wstring filter = SystemFilter(Filter);
    std::wstring file = FileName;
    file.resize(std::max(kFileNameCapacity, file.size() + 1), L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = Title.c_str();
    dialog.lpstrDefExt = DefaultExt.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
    if (!::GetSaveFileNameW(&dialog)) {
        return false;
    }
    FileName = file.c_str();
    return true;
}
