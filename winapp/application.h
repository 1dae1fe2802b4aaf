#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

class TThread;

// The application object of the window thread: it owns a hidden "own window" that answers the
// hand-over's wake-up message, runs the message loop (which also runs the hand-over queue whenever
// it has nothing left to do) and shows the error box for an exception that leaves a handler.
// Exactly one exists, on the main thread, for as long as any window does.
class TApplication {
  public:
    // Shows the error box: title and text. Tests put their own in place of the message box.
    using TErrorPresenter =
        std::function<void(const std::wstring& title, const std::wstring& text)>;

    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Runs the message loop until the quit message; returns its exit code. Tab, Shift+Tab and the
    // arrows move between the controls of `mainWindow`.
    int Run(HWND mainWindow);

    // The executable's name made into a title, shown on every error box.
    const std::wstring& Title() const { return FTitle; }

    // Posts the null message to the own window, whose handler runs the hand-over queue. Callable
    // from any thread; installed as the hand-over's wake-up hook for the object's whole life.
    void WakeWindowThread(TThread* thread);

    // Runs a handler that the message loop started (a click, a header click, a menu entry). An
    // exception derived from std::exception that leaves it is shown in the error box and goes no
    // further, so it never unwinds through the system's window procedures.
    void Guard(const std::function<void()>& handler) noexcept;

    void ShowException(const std::exception& e);
    // An empty presenter restores the message box.
    void SetErrorPresenter(TErrorPresenter presenter);

  private:
    static LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs the queue; true when that ran something.
    bool RunHandOvers() noexcept;

    std::wstring FTitle;
    TErrorPresenter FErrorPresenter;
    HWND FOwnWindow = nullptr;
};

// The one application object; only valid while it exists.
TApplication& Application();

// The executable's file name without its folder, cut at its first ".", every letter after the
// first in lower case: "C:\Program Files\Ferlune\ferlune.exe" gives "ferlune", "FERLUNE.EXE"
// gives "Ferlune".
std::wstring ApplicationTitle(const std::wstring& executablePath);
