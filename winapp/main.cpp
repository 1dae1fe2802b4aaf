/*
 * Entry point. It registers the standard and list-view control classes, creates the application
 * object and the main window, and runs the message loop, returning its exit code. If building the
 * window throws, a startup error box naming the program file is shown and the exit code is 1.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>

#include "discovery/utf8.h"
#include "discovery/window_messages.h"
#include "winapp/application.h"
#include "winapp/main_window.h"
#include "winapp/wide_text.h"

namespace {

std::string ProgramFileName() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring_view full(path);
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept.
    return Utf16ToUtf8(Utf16(full.substr(full.find_last_of(L"\\/") + 1)));
}

void ShowStartupError(const std::exception& e) {
    const std::wstring text = Wide(Utf8ToUtf16(StartupErrorText(e, ProgramFileName())));
    ::MessageBoxW(nullptr, text.c_str(), WideCaption(kStartupErrorTitle).c_str(),
                  MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const INITCOMMONCONTROLSEX controls{sizeof controls,
                                        ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    TApplication application;
    std::unique_ptr<TFichePrincipale> window;
    try {
        window = std::make_unique<TFichePrincipale>();
    } catch (const std::exception& e) {
        ShowStartupError(e);
        return 1;
    }
    window->Show();
    return application.Run(window->Handle());
}
