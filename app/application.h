#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class TThread;

// The application object of the window thread: it wraps QApplication, owns a hidden "own window"
// that answers the hand-over's wake-up, runs the hand-over queue whenever the loop is about to go
// idle, and shows the error box for an exception that leaves a handler. Exactly one exists, on the
// main thread, for as long as any window does.
class TApplication {
  public:
    // Shows the error box: title and text. Tests put their own in place of the message box.
    using TErrorPresenter = std::function<void(const QString& title, const QString& text)>;

    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Runs the event loop until the last window closes; returns its exit code.
    int Run();

    // The executable's name made into a title, shown on every error box.
    const QString& Title() const { return FTitle; }

    // Posts the wake-up event to the own window, whose handler runs the hand-over queue. Callable
    // from any thread; installed as the hand-over's wake-up hook for the object's whole life.
    void WakeWindowThread(TThread* thread);

    // Runs a handler that the event loop started (a click, a header click, a menu entry). An
    // exception derived from std::exception that leaves it is shown in the error box and goes no
    // further, so it never unwinds through Qt and the window goes on.
    void Guard(const std::function<void()>& handler) noexcept;

    void ShowException(const std::exception& e);
    // An empty presenter restores the message box.
    void SetErrorPresenter(TErrorPresenter presenter);

    // From now on Qt's own texts (the save dialog's labels and buttons, the message boxes'
    // standard buttons, the edit boxes' context menu) are French, so that a French window shows
    // nothing in English. Without Qt's French translations installed they stay English.
    void TranslateQtIntoFrench();

  private:
    void RunHandOvers() noexcept;

    QApplication FApplication;
    QString FTitle;
    TErrorPresenter FErrorPresenter;
    QTranslator FQtTranslator;
    std::unique_ptr<QObject> FOwnWindow;
};

// The one application object; only valid while it exists.
TApplication& Application();

// The executable's file name without its folder, cut at its first ".", every letter after the
// first in lower case: "/usr/bin/ferlune" gives "ferlune", "/opt/FERLUNE.Bin" gives "Ferlune".
QString ApplicationTitle(const QString& executablePath);
