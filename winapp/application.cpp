/*
 * Runs the window thread's side of the hand-over. Other threads call WakeWindowThread, which posts
 * the null message to a message-only window, and that window's procedure runs the queue through
 * RunHandOvers. Run's loop also runs the queue whenever the thread's messages are used up, and
 * sleeps only when nothing ran. Failures in queued calls and in guarded handlers go to the error
 * presenter with the title. gApplication links the static procedure to the single object; the
 * constructor sets it and the destructor clears it.
 */
#include "winapp/application.h"

#include <algorithm>

#include "discovery/utf8.h"
#include "discovery/window_messages.h"
#include "transport/handover.h"
#include "winapp/wide_text.h"

namespace {

TApplication* gApplication = nullptr;

constexpr wchar_t kOwnWindowClass[] = L"TApplication";

std::wstring ExecutablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A count equal to the buffer size means the name was cut short. The buffer then doubles,
        // from MAX_PATH (260) to 520 and so on, and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(2 * path.size());
    }
}

void ShowErrorBox(const std::wstring& title, const std::wstring& text) {
    ::MessageBoxW(::GetActiveWindow(), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

TApplication::TApplication()
    : FTitle(ApplicationTitle(ExecutablePath())), FErrorPresenter(ShowErrorBox) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = OwnWindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kOwnWindowClass;
    ::RegisterClassExW(&windowClass);
    // A message-only window: never shown, yet every loop of the thread dispatches to it, those of
    // dialogs, message boxes and menus included.
    FOwnWindow = ::CreateWindowExW(0, kOwnWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
    gApplication = this;
    SetWakeWindowThread([this](TThread* thread) { WakeWindowThread(thread); });
}

TApplication::~TApplication() {
    // The hook is removed before the window goes, so the hand-over stops being pointed at a window
    // about to be destroyed.
    SetWakeWindowThread({});
    ::DestroyWindow(FOwnWindow);
    gApplication = nullptr;
}

int TApplication::Run(HWND mainWindow) {
    MSG message;
    for (;;) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            if (!::IsDialogMessageW(mainWindow, &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        // Nothing left to do: the queue runs; when that ran something, the calls may have queued
        // more work, so the loop looks again before it sleeps.
        if (!RunHandOvers()) {
            ::WaitMessage();
        }
    }
}

void TApplication::WakeWindowThread(TThread*) {
    ::PostMessageW(FOwnWindow, WM_NULL, 0, 0);
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::ShowException(const std::exception& e) {
    FErrorPresenter(FTitle, Wide(Utf8ToUtf16(ErrorBoxText(e))));
}

void TApplication::SetErrorPresenter(TErrorPresenter presenter) {
    FErrorPresenter = presenter ? std::move(presenter) : TErrorPresenter(ShowErrorBox);
}

LRESULT CALLBACK TApplication::OwnWindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    if (message == WM_NULL && gApplication != nullptr) {
        // Something ran, so those calls may have queued more. The window posts itself another null
        // message, and that work runs on a later pass instead of waiting for an unrelated message.
        if (gApplication->RunHandOvers()) {
            gApplication->WakeWindowThread(nullptr);
        }
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool TApplication::RunHandOvers() noexcept {
    bool ran = false;
    // CheckSynchronize(0) does not wait. If a queued call throws, Guard shows the error and `ran`
    // stays false.
    Guard([&ran] { ran = CheckSynchronize(0); });
    return ran;
}

TApplication& Application() {
    return *gApplication;
}

std::wstring ApplicationTitle(const std::wstring& executablePath) {
    const std::size_t folderEnd = executablePath.find_last_of(L"\\/");
    std::wstring name = executablePath.substr(folderEnd == std::wstring::npos ? 0 : folderEnd + 1);
    // With no dot, find returns npos, and min keeps the whole name; "tool.tar.gz" is cut to
    // "tool".
    name.resize(std::min(name.size(), name.find(L'.')));
    if (name.size() > 1) {
        ::CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    }
    return name;
}
