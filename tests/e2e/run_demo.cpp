// One click of the real window, with nobody at the screen: opens the window on the display it is
// given, presses the detect button, sorts the list by address, opens the list's context menu and
// takes a picture of the window, then exports the list through the menu's entry and the real save
// dialog, as a user would. Prints the rows listed. Run it only in the manager's namespace of the
// private test network (scripts/demo.sh does): the button broadcasts.
//
//   run_demo <screenshot.png> <export.csv> <broadcast address> <expected rows>
//
// Exit status 0 when the expected number of rows was listed and both files were written.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "app/application.h"
#include "app/main_window.h"
#include "app/result_model.h"
#include "app/widgets/adv_edit.h"
#include "app/widgets/adv_glow_button.h"
#include "app/widgets/adv_popup_menu.h"

namespace {

// Agents on the manager's link answer within milliseconds; these bound every wait.
constexpr int kWaitMs = 5000;
// Listing a row may wait for the neighbour table to resolve the agent's MAC address.
constexpr int kRowsWaitMs = 10000;
// After the expected rows are in, how long to keep listing rows that come late.
constexpr int kSettleMs = 300;
// Lets the display draw what the window last painted before it is photographed.
constexpr int kPaintMs = 300;
constexpr int kPollMs = 20;
// Where the context menu is asked for: this far below the last row, inside the list.
constexpr int kMenuBelowRows = 24;
// The height the menu needs below that point to open there, inside the window.
constexpr int kMenuRoom = 48;

void say(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void complain(const QString& text) {
    std::fprintf(stderr, "run_demo: %s\n", text.toUtf8().constData());
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(kPollMs);
    }
    return true;
}

// A click that enters through the widget's window, as one from the display does: a right
// click there becomes a context menu request.
void click(QWidget& widget, Qt::MouseButton button, QPoint at) {
    QWidget& top = *widget.window();
    QTest::mouseClick(top.windowHandle(), button, {}, widget.mapTo(&top, at));
}

// What the display shows over the window's area, menus opened over it included.
bool photograph(const TFichePrincipale& window, const QString& path) {
    const QRect area = window.frameGeometry();
    const QPixmap picture =
        window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return !picture.isNull() && picture.save(path, "PNG");
}

// Answers the export's save dialog once it shows: chooses `path`, as typing it and pressing
// Save would. Writes what the dialog proposed to `proposal`.
class TDialogAnswer : public QObject {
  public:
    TDialogAnswer(QString path, QString& proposal) : FPath(std::move(path)), FProposal(proposal) {
        FWaited.start();
        FTimer.callOnTimeout(this, [this] { Poll(); });
        FTimer.start(kPollMs);
    }

    bool Answered() const { return FAnswered; }

  private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            if (FWaited.elapsed() > kWaitMs) {
                FTimer.stop();
            }
            return;
        }
        FTimer.stop();
        const QStringList proposed = dialog->selectedFiles();
        FProposal = dialog->windowTitle() + ", proposing " +
                    (proposed.isEmpty() ? QString() : QFileInfo(proposed.front()).fileName());
        // Through QDialog, where they are public: the file dialog's own handling runs.
        QDialog& asDialog = *dialog;
        // The name box keeps what was typed there while it has the focus, which selectFile
        // respects: the path goes into the box, as typed.
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameBox == nullptr) {
            asDialog.reject();
            return;
        }
        nameBox->setText(FPath);
        asDialog.accept();
        FAnswered = true;
    }

    QString FPath;
    QString& FProposal;
    QTimer FTimer;
    QElapsedTimer FWaited;
    bool FAnswered = false;
};

QString shown(const TResultRow& row) {
    QString description = row.Description;
    description.replace(QLatin1String("\r"), QLatin1String("\\r"))
        .replace(QLatin1String("\n"), QLatin1String("\\n"));
    return QStringLiteral("  %1  %2  %3")
        .arg(row.Address, -15)
        .arg(row.Mac.isEmpty() ? QStringLiteral("(no MAC)") : row.Mac, -17)
        .arg(description);
}

int run(TFichePrincipale& window, const QString& screenshot, const QString& csv,
        const QString& broadcast, int expected) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, kWaitMs)) {
        complain(QStringLiteral("the window did not show on the display"));
        return 1;
    }
    say(QStringLiteral("window \"%1\" shown on %2 (%3)")
            .arg(window.windowTitle(), QGuiApplication::platformName(),
                 qEnvironmentVariable("DISPLAY")));

    window.EBroadcast->setText(broadcast);
    click(*window.btnDetecter, Qt::LeftButton, window.btnDetecter->rect().center());
    say(QStringLiteral("pressed \"%1\", request broadcast to %2")
            .arg(window.btnDetecter->text(), broadcast));
    const bool allIn =
        waitUntil([&] { return window.ListItems->rowCount() >= expected; }, kRowsWaitMs);
    QTest::qWait(kSettleMs);

    // The order of arrival varies from run to run; sorted by address, the picture does not.
    QHeaderView& header = *window.ListView1->header();
    click(*header.viewport(), Qt::LeftButton,
          QPoint(header.sectionViewportPosition(TResultModel::ColAddress) +
                     header.sectionSize(TResultModel::ColAddress) / 2,
                 header.height() / 2));

    QWidget& list = *window.ListView1->viewport();
    const int shownRows = window.ListItems->rowCount();
    const int rowsBottom =
        shownRows == 0
            ? 0
            : window.ListView1->visualRect(window.ListItems->index(shownRows - 1, 0)).bottom();
    const QPoint menuAt(list.width() / 2, std::max(0, std::min(rowsBottom + kMenuBelowRows,
                                                               list.height() - kMenuRoom)));
    click(list, Qt::RightButton, menuAt);
    if (!waitUntil([&] { return window.AdvPopupMenu1->isVisible(); }, kWaitMs) ||
        !QTest::qWaitForWindowExposed(window.AdvPopupMenu1, kWaitMs)) {
        complain(QStringLiteral("the list's context menu did not open"));
        return 1;
    }
    QTest::qWait(kPaintMs);
    if (!photograph(window, screenshot)) {
        complain(QStringLiteral("cannot write ") + screenshot);
        return 1;
    }

    QFile::remove(csv);
    QString proposal;
    TDialogAnswer answer(csv, proposal);
    TAdvPopupMenu& menu = *window.AdvPopupMenu1;
    // Returns once the export is done: the save dialog runs inside the click.
    click(menu, Qt::LeftButton, menu.actionGeometry(window.ExporterenCSV1).center());
    if (!answer.Answered()) {
        complain(QStringLiteral("the export's save dialog did not show, or had no file name box"));
        return 1;
    }
    say(QStringLiteral("chose \"%1\" in the menu; save dialog \"%2\"")
            .arg(window.ExporterenCSV1->text(), proposal));

    const int rows = window.ListItems->rowCount();
    say(QStringLiteral("%1 rows listed (%2 agents answer on this network):")
            .arg(rows)
            .arg(expected));
    for (const TResultRow& row : window.ListItems->Rows()) {
        say(shown(row));
    }
    if (!allIn || rows != expected) {
        complain(QStringLiteral("expected %1 rows, got %2").arg(expected).arg(rows));
        return 1;
    }
    if (!QFile::exists(csv)) {
        complain(QStringLiteral("the export wrote no file"));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <screenshot.png> <export.csv> <broadcast address> "
                     "<expected rows>\n",
                     argv[0]);
        return 2;
    }
    const QString screenshot = QString::fromLocal8Bit(argv[1]);
    const QString csv = QString::fromLocal8Bit(argv[2]);
    const QString broadcast = QString::fromLocal8Bit(argv[3]);
    const int expected = std::atoi(argv[4]);

    TApplication application(argc, argv);
    // Nobody is there to close an error box: the error goes to the terminal and fails the run.
    bool failed = false;
    application.SetErrorPresenter([&](const QString& title, const QString& text) {
        complain(title + ": " + text);
        failed = true;
    });
    std::unique_ptr<TFichePrincipale> window;
    try {
        window = std::make_unique<TFichePrincipale>();
    } catch (const std::exception& e) {
        complain(QStringLiteral("the window cannot start: ") + QString::fromUtf8(e.what()));
        return 1;
    }
    const int status = run(*window, screenshot, csv, broadcast, expected);
    return failed ? 1 : status;
}
