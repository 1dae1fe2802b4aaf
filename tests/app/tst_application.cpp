/*
 * Tests the application object in three areas: the title it derives from an executable path, the
 * Guard call that reports an exception and lets later calls run, and the hand-over that runs a
 * method on the window thread from another thread. init installs a presenter that records each
 * title and text into FShown, and cleanup removes it, so each test sees only its own error boxes.
 * The hand-over tests start a THandOverFromThread. They then run either a modal dialog's loop or a
 * plain event loop until the method has run, or until a 20 s timer gives up.
 */
#include <QDialog>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "app/application.h"
#include "transport/exception.h"
#include "transport/handover.h"

namespace {

// One error box as the presenter received it, kept so that title and text can be compared
// separately.
struct TShownError {
    QString Title;
    QString Text;
};

// Runs `method` on the window thread from a thread of its own, the way a listener hands over.
class THandOverFromThread {
  public:
    // The thread starts in the member initializer, so the method is moved into its lambda first;
    // FReturned is declared before FThread and so is already initialized when the thread can set
    // it.
    explicit THandOverFromThread(std::function<void()> method)
        : FThread([this, method = std::move(method)] {
              SynchronizeWaiting(nullptr, method);
              // Set only after SynchronizeWaiting has returned on this thread, so a test can poll
              // Returned to learn that the hand-over call came back.
              FReturned = true;
          }) {}
    // Joins so that the thread, whose lambda captures this, never outlives the object; if the
    // hand-over never runs, this join waits for it.
    ~THandOverFromThread() { FThread.join(); }

    bool Returned() const { return FReturned; }

  private:
    std::atomic<bool> FReturned{false};
    std::thread FThread;
};

}  // namespace

class TstApplication : public QObject {
    Q_OBJECT

    std::vector<TShownError> FShown;

  private slots:
    void init() {
        FShown.clear();
        // Every reported error is recorded in FShown through this presenter, so tests can count
        // and compare them.
        Application().SetErrorPresenter([this](const QString& title, const QString& text) {
            FShown.push_back({title, text});
        });
    }
    // An empty presenter is put back so that nothing later calls into this test object's FShown.
    void cleanup() { Application().SetErrorPresenter({}); }

    // Each row pairs a path with its expected title: the folder is dropped, the name is cut at its
    // first dot, the letter case changes as shown, and a name starting with a dot gives an empty
    // title.
    void titleComesFromTheExecutableName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("installed") << "/usr/bin/ferlune"
                                   << "ferlune";
        QTest::newRow("cut at first dot") << "/opt/FERLUNE.Bin.x"
                                          << "Ferlune";
        QTest::newRow("no folder") << "ferlune-Dev"
                                   << "ferlune-dev";
        QTest::newRow("dot first") << "/opt/.ferlune"
                                   << "";
    }
    void titleComesFromTheExecutableName() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void guardShowsTheErrorBoxAndLetsGo() {
        bool ranAfter = false;
        // The first Guard must turn the exception into one error box; the second Guard running
        // proves control came back to the caller.
        Application().Guard([] { throw EException("Erreur d'écriture dans le flux"); });
        Application().Guard([&] { ranAfter = true; });
        QVERIFY(ranAfter);
        QCOMPARE(FShown.size(), std::size_t{1});
        // The title is this test executable's own name, and the text gains a closing period.
        QCOMPARE(FShown[0].Title, QStringLiteral("tst_application"));
        QCOMPARE(FShown[0].Text, QStringLiteral("Erreur d'écriture dans le flux."));
    }

    // The wake-up: the hand-over runs inside a modal dialog's own loop.
    void handOverRunsInsideAModalLoop() {
        QDialog dialog;
        bool ranOnWindowThread = false;
        std::unique_ptr<THandOverFromThread> handOver;
        // A zero-delay timer starts the thread only once dialog.exec's nested loop is running, so
        // that loop must serve the hand-over.
        QTimer::singleShot(0, &dialog, [&] {
            handOver = std::make_unique<THandOverFromThread>([&] {
                ranOnWindowThread = IsWindowThread();
                dialog.accept();
            });
        });
        // After 20 s the dialog is rejected, so a hand-over that never runs fails the Accepted
        // check instead of hanging the test.
        QTimer::singleShot(20000, &dialog, &QDialog::reject);
        const int result = dialog.exec();
        // Joins the hand-over thread here, while the dialog and the flags its method captured
        // still exist.
        handOver.reset();
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(ranOnWindowThread);
    }

    // Without the wake-up, the loop still runs the queue when it goes idle. (QTest's waits never
    // let the loop block, so a plain event loop runs here, woken now and then by a timer.)
    void handOverRunsWhenTheLoopIsIdle() {
        // With an empty wake-up hook, only the loop's own idle processing can run the queued
        // method.
        SetWakeWindowThread({});
        bool ran = false;
        THandOverFromThread handOver([&] { ran = IsWindowThread(); });
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (handOver.Returned()) {
                loop.quit();
            }
        });
        // The poll fires every 10 ms, which wakes the loop and quits it once the hand-over thread
        // has returned.
        poll.start(10);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const bool returned = handOver.Returned();

        // The application's hook is put back before any check, because a failing QVERIFY returns
        // from the test early.
        SetWakeWindowThread([](TThread* thread) { Application().WakeWindowThread(thread); });
        CheckSynchronize(0);  // frees the thread should the loop have left it waiting
        QVERIFY(returned);
        QVERIFY(ran);
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TstApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
