// Reads the discovery window of another program, for the end-to-end tests that drive it under
// Wine from outside, as a user would: its captions, the places of its controls and the rows that
// its list shows. Prints UTF-8 lines; exits 1 when no such window is shown.
//
//   window_probe texts    the two labels, the button and the three column captions
//   window_probe places   "name left top width height" of the window with its frame, the
//                         broadcast box, the filter box, the detect button, the list and its
//                         three column headers, in pixels of the
//                         screen, which in Wine's virtual desktop are those of the X display
//   window_probe rows     per row: address, MAC text and description separated by tabs, with
//                         "\\", "\r", "\n" and "\t" written as such
//   window_probe menu     "open" while a popup menu is shown, else "closed"
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "discovery/utf8.h"
#include "winapp/control_ids.h"
#include "winapp/wide_text.h"

namespace {

constexpr std::size_t kTextCapacity = 4096;

void Print(const std::wstring& line) {
    const std::string text = Utf16ToUtf8(Utf16(line)) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Memory of the window's own process, where its list view reads and writes what a message
// points to.
class TRemoteMemory {
  public:
    TRemoteMemory(HWND window, std::size_t size) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        FProcess = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                 processId);
        FAddress = static_cast<char*>(
            ::VirtualAllocEx(FProcess, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    }
    ~TRemoteMemory() {
        ::VirtualFreeEx(FProcess, FAddress, 0, MEM_RELEASE);
        ::CloseHandle(FProcess);
    }
    TRemoteMemory(const TRemoteMemory&) = delete;
    TRemoteMemory& operator=(const TRemoteMemory&) = delete;

    char* Address() const { return FAddress; }
    void Write(std::size_t offset, const void* data, std::size_t size) const {
        ::WriteProcessMemory(FProcess, FAddress + offset, data, size, nullptr);
    }
    void Read(std::size_t offset, void* data, std::size_t size) const {
        ::ReadProcessMemory(FProcess, FAddress + offset, data, size, nullptr);
    }

  private:
    HANDLE FProcess;
    char* FAddress;
};

// Sends `message` with a structure whose text buffer follows it in the window's memory, and
// gives back that text.
template <typename TStructure>
std::wstring AskText(HWND control, UINT message, WPARAM wParam, TStructure request) {
    TRemoteMemory memory(control, sizeof request + kTextCapacity * sizeof(wchar_t));
    request.pszText = reinterpret_cast<wchar_t*>(memory.Address() + sizeof request);
    request.cchTextMax = static_cast<int>(kTextCapacity);
    memory.Write(0, &request, sizeof request);
    ::SendMessageW(control, message, wParam, reinterpret_cast<LPARAM>(memory.Address()));
    std::vector<wchar_t> text(kTextCapacity, L'\0');
    memory.Read(sizeof request, text.data(), (kTextCapacity - 1) * sizeof(wchar_t));
    return text.data();
}

std::wstring ItemText(HWND list, int item, int column) {
    LVITEMW request{};
    request.iSubItem = column;
    return AskText(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), request);
}

std::wstring ColumnCaption(HWND list, int column) {
    LVCOLUMNW request{};
    request.mask = LVCF_TEXT;
    return AskText(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), request);
}

std::wstring Escaped(const std::wstring& text) {
    std::wstring escaped;
    for (const wchar_t character : text) {
        switch (character) {
            case L'\\':
                escaped += L"\\\\";
                break;
            case L'\r':
                escaped += L"\\r";
                break;
            case L'\n':
                escaped += L"\\n";
                break;
            case L'\t':
                escaped += L"\\t";
                break;
            default:
                escaped += character;
        }
    }
    return escaped;
}

std::wstring Text(HWND window) {
    wchar_t text[kTextCapacity] = {};
    ::GetWindowTextW(window, text, static_cast<int>(kTextCapacity));
    return text;
}

struct TWindowParts {
    HWND Window;
    HWND Panel;
    HWND List;
};

void PrintPlace(const wchar_t* name, RECT bounds) {
    Print(std::wstring(name) + L" " + std::to_wstring(bounds.left) + L" " +
          std::to_wstring(bounds.top) + L" " + std::to_wstring(bounds.right - bounds.left) + L" " +
          std::to_wstring(bounds.bottom - bounds.top));
}

void PrintTexts(const TWindowParts& parts) {
    // Each label is the static control just before its box.
    for (const int box : {idBroadcast, idFilter}) {
        Print(Text(::GetWindow(::GetDlgItem(parts.Panel, box), GW_HWNDPREV)));
    }
    Print(Text(::GetDlgItem(parts.Panel, idDetect)));
    for (int column = 0; column < 3; ++column) {
        Print(ColumnCaption(parts.List, column));
    }
}

void PrintPlaces(const TWindowParts& parts) {
    const struct {
        const wchar_t* Name;
        HWND Control;
    } controls[] = {
        {L"window", parts.Window},
        {L"broadcast", ::GetDlgItem(parts.Panel, idBroadcast)},
        {L"filter", ::GetDlgItem(parts.Panel, idFilter)},
        {L"detect", ::GetDlgItem(parts.Panel, idDetect)},
        {L"list", parts.List},
    };
    for (const auto& control : controls) {
        RECT bounds;
        ::GetWindowRect(control.Control, &bounds);
        PrintPlace(control.Name, bounds);
    }
    const HWND header = ListView_GetHeader(parts.List);
    for (int column = 0; column < 3; ++column) {
        TRemoteMemory memory(header, sizeof(RECT));
        ::SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column),
                       reinterpret_cast<LPARAM>(memory.Address()));
        RECT bounds;
        memory.Read(0, &bounds, sizeof bounds);
        ::MapWindowPoints(header, HWND_DESKTOP, reinterpret_cast<POINT*>(&bounds), 2);
        PrintPlace((L"header" + std::to_wstring(column)).c_str(), bounds);
    }
}

void PrintRows(const TWindowParts& parts) {
    const int count = static_cast<int>(::SendMessageW(parts.List, LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        Print(Escaped(ItemText(parts.List, item, 0)) + L"\t" +
              Escaped(ItemText(parts.List, item, 1)) + L"\t" +
              Escaped(ItemText(parts.List, item, 2)));
    }
}

bool MenuShown() {
    for (HWND menu = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); menu != nullptr;
         menu = ::FindWindowExW(nullptr, menu, L"#32768", nullptr)) {
        if (::IsWindowVisible(menu)) {
            return true;
        }
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"menu") {
        Print(MenuShown() ? L"open" : L"closed");
        return 0;
    }
    TWindowParts parts{::FindWindowW(L"TFichePrincipale", nullptr), nullptr, nullptr};
    if (parts.Window == nullptr || !::IsWindowVisible(parts.Window)) {
        return 1;
    }
    parts.Panel = ::FindWindowExW(parts.Window, nullptr, L"TPanel", nullptr);
    parts.List = ::GetDlgItem(parts.Window, idList);
    if (command == L"texts") {
        PrintTexts(parts);
    } else if (command == L"places") {
        PrintPlaces(parts);
    } else if (command == L"rows") {
        PrintRows(parts);
    } else {
        return 2;
    }
    return 0;
}
