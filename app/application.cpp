#include "app/application.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>

#include "discovery/window_messages.h"
#include "transport/handover.h"

namespace {

TApplication* gApplication = nullptr;

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Qt's translations of its own widgets and dialogs, as the distribution installs them.
constexpr char kQtFrenchTranslation[] = "qtbase_fr";

// The null message of the hand-over: posted from any thread, handled on the window thread.
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Answers the wake-up event; every loop of the window thread, those of modal dialogs and message
// boxes included, delivers it.
class TOwnWindow : public QObject {
  public:
    explicit TOwnWindow(std::function<void()> onWake) : FOnWake(std::move(onWake)) {}

    bool event(QEvent* event) override {
        if (event->type() != kWakeEvent) {
            return QObject::event(event);
        }
        FOnWake();
        return true;
    }

  private:
    std::function<void()> FOnWake;
};

// Drawn at each size rather than scaled from one.
QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : kIconSizes) {
        icon.addFile(QStringLiteral(":/ferlune/ferlune-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

void ShowErrorBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title,
                    QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : FApplication(argc, argv),
      FTitle(ApplicationTitle(QCoreApplication::applicationFilePath())),
      FErrorPresenter(ShowErrorBox),
      FOwnWindow(std::make_unique<TOwnWindow>([this] { RunHandOvers(); })) {
    Q_INIT_RESOURCE(ferlune);
    QApplication::setWindowIcon(ApplicationIcon());
    gApplication = this;
    SetWakeWindowThread([this](TThread* thread) { WakeWindowThread(thread); });

    // When the loop has nothing left to do it runs the queue; when that ran something, the wake-up
    // keeps the loop from going to sleep, since the calls may have queued more work.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     FOwnWindow.get(), [this] { RunHandOvers(); });
}

TApplication::~TApplication() {
    SetWakeWindowThread({});
    FOwnWindow.reset();
    gApplication = nullptr;
}

int TApplication::Run() {
    return QApplication::exec();
}

void TApplication::WakeWindowThread(TThread*) {
    QCoreApplication::postEvent(FOwnWindow.get(), new QEvent(kWakeEvent));
}

void TApplication::Guard(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

void TApplication::ShowException(const std::exception& e) {
    FErrorPresenter(FTitle, QString::fromStdString(ErrorBoxText(e)));
}

void TApplication::SetErrorPresenter(TErrorPresenter presenter) {
    FErrorPresenter = presenter ? std::move(presenter) : TErrorPresenter(ShowErrorBox);
}

void TApplication::TranslateQtIntoFrench() {
    if (!FQtTranslator.isEmpty()) {
        return;
    }
    if (FQtTranslator.load(QString::fromLatin1(kQtFrenchTranslation),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&FQtTranslator);
    }
}

void TApplication::RunHandOvers() noexcept {
    Guard([this] {
        if (CheckSynchronize(0)) {
            WakeWindowThread(nullptr);
        }
    });
}

TApplication& Application() {
    return *gApplication;
}

QString ApplicationTitle(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).fileName();
    const QString stem = name.left(name.indexOf(QLatin1Char('.')));
    if (stem.isEmpty()) {
        return stem;
    }
    return stem.left(1) + stem.mid(1).toLower();
}
