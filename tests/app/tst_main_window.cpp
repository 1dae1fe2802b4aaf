/*
 * Tests the main window end to end: its captions and Qt's dialog texts per locale, its layout and
 * tab order, and its styled context menu. It also covers detection through a test agent, rows made
 * from replies, header sorting, the CSV export with its failures, and a reply handed over while
 * the window closes. main either runs one of two child modes, which print texts for
 * ExpectChildPrints to compare under a chosen LC_ALL, or enters a private network and runs the
 * test object. Each test gets a fresh, shown window with a model tester attached, and a presenter
 * that records error boxes as title | text. Modal dialogs are answered from inside their own loop
 * by AnswerNextModal's polling timer.
 */
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "app/application.h"
#include "app/main_window.h"
#include "app/result_model.h"
#include "app/save_dialog.h"
#include "app/widgets/adv_edit.h"
#include "app/widgets/adv_glow_button.h"
#include "app/widgets/adv_popup_menu.h"
#include "snmp/snmp_info.h"
#include "tests/app/model_dump.h"
#include "tests/app/private_network.h"
#include "tests/app/test_agent.h"
#include "tests/discovery/export_table.h"
#include "tests/discovery/header_sort_table.h"
#include "tests/discovery/reply_filter_table.h"
#include "tests/discovery/window_caption_table.h"
#include "tests/snmp/discovery_request_octets.h"
#include "transport/handover.h"
#include "transport/socket_handle.h"
#include "transport/udp_server.h"

namespace {

// Run as a child with one of these arguments, the test prints the captions that the locale
// chose, or the texts that Qt itself writes on the export's dialogs and on an edit box's menu.
constexpr char kPrintCaptions[] = "--print-captions";
// main checks both child arguments before any application object or network setup exists.
constexpr char kPrintQtTexts[] = "--print-qt-texts";
// Upper bound in milliseconds for child processes, agent receives and QTRY waits alike.
constexpr int kWaitMs = 20000;
// Tests that bind this port first skip unless main could enter a private network.
constexpr std::uint16_t kAgentPort = 161;

// Why the test could not get a network of its own; empty when it runs in one.
std::string gPrivateNetworkFailure;

// The port of the window's UDP endpoint: requests leave from it and replies must be sent to it.
std::uint16_t EndpointPort(TFichePrincipale& window) {
    return window.IdUDPServer->Binding()->Port();
}

// The texts that depend on the language, then those that do not, one per line.
QStringList CaptionsOf(TFichePrincipale& window) {
    // The hook copies the save dialog's settings and returns false, so the trigger below yields
    // Title and Filter without showing a dialog or writing a file.
    TSaveDialog shown;
    window.ExecuteSaveDialog = [&shown](TSaveDialog& dialog) {
        shown = dialog;
        return false;
    };
    window.ExporterenCSV1->trigger();
    QStringList captions = {window.EBroadcast->LabelCaption(), window.EFiltre->LabelCaption(),
                            window.btnDetecter->text()};
    // One caption per result column, in column order.
    for (int column = 0; column < TResultModel::ColumnCount; ++column) {
        captions << window.ListItems->ColumnCaption(column);
    }
    captions << window.ExporterenCSV1->text() << shown.Title << shown.Filter;
    captions << window.windowTitle() << window.EBroadcast->text() << window.EFiltre->text();
    return captions;
}

// Answers the next modal dialog of that kind that opens, from inside its own loop.
template <typename Dialog>
void AnswerNextModal(QObject* context, std::function<void(Dialog&)> answer) {
    // Parented to context so the timer goes away with it if no such dialog ever opens; polling is
    // needed because the dialog's exec blocks the code that opened it.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        // Only the active modal widget is inspected, so a modal of another type leaves the timer
        // polling.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped and scheduled for deletion before answer runs, so a later
            // dialog of the same type is not answered too.
            poll->deleteLater();
            poll->stop();
            answer(*dialog);
        }
    });
    poll->start(10);
}

// As the user would: the full path typed over the proposed name, then Save.
void ChooseFile(QFileDialog& dialog, const QString& path) {
    // Looks up the name box of Qt's own file dialog by object name; without it the dialog is
    // rejected rather than left open, so the caller's loop still ends.
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name == nullptr) {
        dialog.reject();
        return;
    }
    name->setText(path);
    static_cast<QDialog&>(dialog).accept();
}

QStringList ButtonTexts(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    for (const QAbstractButton* button : buttons) {
        texts << button->text();
    }
    return texts;
}

// Of the child named `name`: a label's text, else a button box's buttons, else the tool tip.
QStringList ChildTexts(const QWidget& parent, const char* name) {
    // A missing child yields a marker line, so the comparison shows which child is absent instead
    // of shifting every later line.
    const auto* child = parent.findChild<QWidget*>(QLatin1String(name));
    if (child == nullptr) {
        return {QStringLiteral("<no %1>").arg(QLatin1String(name))};
    }
    if (const auto* label = qobject_cast<const QLabel*>(child)) {
        return {label->text()};
    }
    if (const auto* buttons = qobject_cast<const QDialogButtonBox*>(child)) {
        return ButtonTexts(buttons->buttons());
    }
    // Any other widget, such as the tool buttons QtTextsOf asks for, gives its tool tip.
    return {child->toolTip()};
}

// The save dialog's labels, tool tips and buttons, then the columns of its detailed file list.
QStringList QtTextsOf(const QFileDialog& dialog) {
    QStringList texts;
    for (const char* name :
         {"lookInLabel", "fileNameLabel", "fileTypeLabel", "backButton", "forwardButton",
          "toParentButton", "newFolderButton", "listModeButton", "detailModeButton", "buttonBox"}) {
        texts << ChildTexts(dialog, name);
    }
    const auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    // The header texts come from the tree view's model; when there is no tree view, no column
    // texts are added.
    for (int column = 0; files != nullptr && column < files->model()->columnCount(); ++column) {
        texts << files->model()->headerData(column, Qt::Horizontal).toString();
    }
    return texts;
}

QStringList MenuTexts(const QMenu& menu) {
    QStringList texts;
    // Separators carry no text and are left out, so the list holds only the menu's entries.
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

// In child mode a fresh application takes its language from the child's locale; the captions go to
// stdout without a trailing newline, so the parent's split yields no empty last line.
int PrintCaptions(int argc, char** argv) {
    TApplication application(argc, argv);
    TFichePrincipale window;
    std::fputs(CaptionsOf(window).join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}

// The folder does not exist, so creating this file fails.
constexpr char kUncreatableFile[] = "/nonexistent-ferlune-folder/liste.csv";
// The error box's text for it, up to the system's reason, which the C library gives in the
// locale's language.
constexpr char kUncreatableFileMessage[] =
    "Impossible de créer le fichier \"/nonexistent-ferlune-folder/liste.csv\"";

// An export into a folder that does not exist, through the real save dialog and error box.
int PrintQtTexts(int argc, char** argv) {
    // The answers are armed before the trigger, because the export blocks first in the save
    // dialog's loop and then in the error box's loop.
    TApplication application(argc, argv);
    TFichePrincipale window;
    QStringList texts;
    AnswerNextModal<QFileDialog>(&window, [&texts](QFileDialog& dialog) {
        texts << QtTextsOf(dialog);
        ChooseFile(dialog, QString::fromLatin1(kUncreatableFile));
    });
    AnswerNextModal<QMessageBox>(&window, [&texts](QMessageBox& box) {
        // Only the part before the system's reason is kept, because that reason's language follows
        // the C library's locale.
        texts << box.text().left(QString::fromUtf8(kUncreatableFileMessage).size())
              << ButtonTexts(box.buttons());
        // Closing the box ends its loop, so the trigger call returns.
        box.close();
    });
    window.ExporterenCSV1->trigger();
    // The caller owns the menu that createStandardContextMenu returns, which is why it is held in
    // a unique_ptr.
    const std::unique_ptr<QMenu> editMenu(window.EFiltre->createStandardContextMenu());
    texts << MenuTexts(*editMenu);
    std::fputs(texts.join(QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A failed open yields a marker that cannot equal the expected bytes, so the comparison fails
    // with readable output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Restores the application's wake-up hook however the test leaves.
struct TWakeHookRestorer {
    // Puts back the hook that forwards to Application().WakeWindowThread, even when a failing
    // check leaves the test early.
    ~TWakeHookRestorer() {
        SetWakeWindowThread([](TThread* thread) { Application().WakeWindowThread(thread); });
    }
};

}  // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TFichePrincipale> FWindow;
    // Attached to the window's model in init, and reset before FWindow in cleanup, so it never
    // outlives the model it watches.
    std::unique_ptr<QAbstractItemModelTester> FModelTester;
    // Each error box shown, as "title | text".
    QStringList FShown;

    // The network tests need the namespace that main tried to enter; gPrivateNetworkFailure holds
    // the reason when that failed.
    void SkipWithoutPrivateNetwork() {
        if (!gPrivateNetworkFailure.empty()) {
            QSKIP(
                qPrintable(QStringLiteral("needs a network namespace of its own (run as root): ") +
                           QString::fromStdString(gPrivateNetworkFailure)));
        }
    }

    // Clicks the middle of the column's header section, in viewport coordinates, as a user would
    // in order to sort.
    void ClickHeader(int column) {
        QHeaderView* header = FWindow->ListView1->header();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2));
    }

    // The addresses in the model's current row order, used to compare sort results.
    QStringList Addresses() const {
        QStringList addresses;
        for (const TResultRow& row : FWindow->ListItems->Rows()) {
            addresses << row.Address;
        }
        return addresses;
    }

    // Runs this test's executable as a child under `locale` with `argument`, which prints a text
    // per line.
    void ExpectChildPrints(const QString& locale, const char* argument,
                           const QStringList& expected) {
        // Removing LANG, LANGUAGE and LC_MESSAGES and setting only LC_ALL leaves locale as the
        // child's only language setting.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANG", "LANGUAGE", "LC_MESSAGES"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert(QStringLiteral("LC_ALL"), locale);
        child.setProcessEnvironment(environment);
        // The child is this same executable, and its main acts on the argument before any test
        // runs.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(argument)});
        QVERIFY2(child.waitForFinished(kWaitMs), qPrintable(child.errorString()));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        // The output is split on newlines, so expected must list every line, with no empty
        // trailing entry.
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n')),
                 expected);
    }

  private slots:
    void init() {
        FShown.clear();
        // Each error box becomes one title | text line, the form the tests below compare against.
        Application().SetErrorPresenter(
            [this](const QString& title, const QString& text) { FShown << title + " | " + text; });
        FWindow = std::make_unique<TFichePrincipale>();
        // The tester checks the model's signals and index rules on each change and reports any
        // breach as a test failure.
        FModelTester = std::make_unique<QAbstractItemModelTester>(
            FWindow->ListItems, QAbstractItemModelTester::FailureReportingMode::QtTest);
        FWindow->show();
        // Waiting until the window is exposed, so that geometry, clicks and popup positions refer
        // to a laid-out, visible window.
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    }

    void cleanup() {
        FModelTester.reset();
        FWindow.reset();
        Application().SetErrorPresenter({});
    }

    // The four French regions expect French texts; English and German both expect English.
    void captionsFollowTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("french");
        QTest::newRow("FRA") << "fr_FR.UTF-8" << true;
        QTest::newRow("FRB") << "fr_BE.UTF-8" << true;
        QTest::newRow("FRC") << "fr_CA.UTF-8" << true;
        QTest::newRow("FRS") << "fr_CH.UTF-8" << true;
        QTest::newRow("ENU") << "en_US.UTF-8" << false;
        QTest::newRow("DEU") << "de_DE.UTF-8" << false;
    }
    void captionsFollowTheLocale() {
        QFETCH(QString, locale);
        QFETCH(bool, french);
        QStringList expected;
        for (const char* text : french ? kFrenchWindowTexts : kEnglishWindowTexts) {
            expected << QString::fromUtf8(text);
        }

        ExpectChildPrints(locale, kPrintCaptions, expected);
    }

    // Qt has German texts of its own, but a German user's window is English, and so is Qt then.
    void qtTextsFollowTheLanguage_data() { captionsFollowTheLocale_data(); }
    // The table follows the order in which the child prints: the dialog labels, tool tips, buttons
    // and file columns, then the error box's text and button, then the edit box menu.
    void qtTextsFollowTheLanguage() {
        QFETCH(QString, locale);
        QFETCH(bool, french);
        const struct {
            const char* french;
            const char* english;
        } texts[] = {
            {"Voir dans :", "Look in:"},  // the save dialog's labels
            {"&Nom de fichier :", "File &name:"},
            {"Fichiers de type :", "Files of type:"},
            {"Précédent", "Back"},  // its tool buttons' tips
            {"Suivant", "Forward"},
            {"Dossier parent", "Parent Directory"},
            {"Créer un nouveau dossier", "Create New Folder"},
            {"Vue en liste", "List View"},
            {"Vue détaillée", "Detail View"},
            {"Enregistrer", "&Save"},  // its buttons
            {"Annuler", "Cancel"},
            {"Nom", "Name"},  // its file list's columns
            {"Taille", "Size"},
            {"Type", "Type"},
            {"Dernière modification", "Date Modified"},
            {kUncreatableFileMessage, kUncreatableFileMessage},  // the error box, always French
            {"OK", "OK"},
            {"&Annuler\tCtrl+Z", "&Undo\tCtrl+Z"},  // an edit box's context menu
            {"&Rétablir\tCtrl+Y", "&Redo\tCtrl+Y"},
            {"Co&uper\tCtrl+X", "Cu&t\tCtrl+X"},
            {"Cop&ier\tCtrl+C", "&Copy\tCtrl+C"},
            {"Co&ller\tCtrl+V", "&Paste\tCtrl+V"},
            {"Supprimer", "Delete"},
            {"Tout sélectionner\tCtrl+A", "Select All\tCtrl+A"},
        };
        QStringList expected;
        for (const auto& text : texts) {
            expected << QString::fromUtf8(french ? text.french : text.english);
        }
        // French rows need Qt's installed French catalogue; without it the child would print
        // English, so this check states the real cause first.
        QVERIFY2(!french || QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                          QStringLiteral("/qtbase_fr.qm")),
                 "Qt's French translations are missing (Debian: qt6-translations-l10n)");

        ExpectChildPrints(locale, kPrintQtTexts, expected);
    }

    void layoutFollowsTheWindowWidth() {
        QCOMPARE(FWindow->size(), QSize(911, 286));
        QCOMPARE(FWindow->Panel1->geometry(), QRect(0, 0, 911, 33));
        QCOMPARE(FWindow->ListView1->geometry(), QRect(0, 33, 911, 253));
        QCOMPARE(FWindow->EBroadcast->geometry(), QRect(88, 6, 121, 21));
        QCOMPARE(FWindow->EFiltre->geometry(), QRect(312, 6, 169, 21));
        QCOMPARE(FWindow->btnDetecter->geometry(), QRect(835, 1, 75, 31));
        QCOMPARE(FWindow->btnDetecter->iconSize(), QSize(16, 16));
        QVERIFY(!FWindow->btnDetecter->icon().isNull());
        QVERIFY(!FWindow->ExporterenCSV1->icon().isNull());
        for (TAdvEdit* box : {FWindow->EBroadcast, FWindow->EFiltre}) {
            const QRect label = box->Label()->geometry();
            // Each edit box's label sits to its left and is vertically centred on it to within one
            // pixel.
            QVERIFY(label.right() < box->x());
            QVERIFY(qAbs(label.center().y() - box->geometry().center().y()) <= 1);
        }
        QHeaderView* header = FWindow->ListView1->header();
        QCOMPARE(header->sectionSize(0), 100);
        QCOMPARE(header->sectionSize(1), 125);
        const int description = header->sectionSize(2);

        // Walks the focus chain once round, starting from EBroadcast, and keeps only the widgets
        // that take focus by Tab.
        QList<QWidget*> tabOrder{FWindow->EBroadcast};
        for (QWidget* next = FWindow->EBroadcast->nextInFocusChain(); next != FWindow->EBroadcast;
             next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) != 0) {
                tabOrder << next;
            }
        }
        QCOMPARE(tabOrder, (QList<QWidget*>{FWindow->EBroadcast, FWindow->EFiltre,
                                            FWindow->btnDetecter, FWindow->ListView1}));

        // Widening by 200 pixels moves the detect button with the right edge (835 becomes 1035),
        // leaves both edit boxes in place, and gives all 200 pixels to the description column.
        FWindow->resize(1111, 286);
        QTRY_COMPARE(FWindow->btnDetecter->geometry(), QRect(1035, 1, 75, 31));
        QCOMPARE(FWindow->EBroadcast->geometry(), QRect(88, 6, 121, 21));
        QCOMPARE(FWindow->EFiltre->geometry(), QRect(312, 6, 169, 21));
        QCOMPARE(header->sectionSize(2), description + 200);
    }

    void rightClickOpensTheStyledMenu_data() {
        QTest::addColumn<bool>("onHeader");
        QTest::newRow("list") << false;
        QTest::newRow("column header") << true;
    }
    void rightClickOpensTheStyledMenu() {
        QFETCH(bool, onHeader);
        // What the window system delivers on a right click; QTest's clicks do not make one.
        QAbstractItemView* area = FWindow->ListView1;
        if (onHeader) {
            area = FWindow->ListView1->header();
        }
        QWidget* viewport = area->viewport();
        const QPoint position = viewport->rect().center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, position,
                                     viewport->mapToGlobal(position));
        QApplication::sendEvent(viewport, &rightClick);
        QTRY_VERIFY(FWindow->AdvPopupMenu1->isVisible());
        QCOMPARE(FWindow->AdvPopupMenu1->pos(), viewport->mapToGlobal(position));
        // The popup holds only the export action and carries its own font.
        QCOMPARE(FWindow->AdvPopupMenu1->actions(), QList<QAction*>{FWindow->ExporterenCSV1});
        QCOMPARE(FWindow->AdvPopupMenu1->font().family(), QStringLiteral("Segoe UI"));
        QCOMPARE(FWindow->AdvPopupMenu1->font().pointSize(), 9);
        // Hidden so that the popup does not remain open into the next test.
        FWindow->AdvPopupMenu1->hide();
    }

    void detectSendsTheRequestThenEmptiesTheList() {
        SkipWithoutPrivateNetwork();
        TTestAgent agent("127.0.0.1", kAgentPort);
        FWindow->ListItems->Append({"10.0.0.1", "", "earlier reply"});
        FWindow->EBroadcast->setText(QStringLiteral("127.0.0.1"));

        QTest::mouseClick(FWindow->btnDetecter, Qt::LeftButton);
        // The list is already empty once the click has been handled, before any reply arrives.
        QCOMPARE(FWindow->ListItems->rowCount(), 0);
        const auto request = agent.Receive(kWaitMs);
        QVERIFY(request);
        QCOMPARE(request->Octets, kDiscoveryRequestOctets);
        // Sent from the endpoint's own socket, so that replies come back to its listener.
        QCOMPARE(request->SourcePort, EndpointPort(*FWindow));
        // A zero timeout confirms that only one request was sent.
        QVERIFY(agent.Receive(0) == std::nullopt);

        // The reply goes back to the request's source port, that is, the endpoint; it becomes a
        // row with the sender's address, an empty middle field and the description.
        agent.SendTo(request->SourcePort, SysDescrResponse("Agent de test"));
        QTRY_COMPARE_WITH_TIMEOUT(Dump(*FWindow->ListItems),
                                  QStringList{"127.0.0.1||Agent de test"}, kWaitMs);
        QVERIFY(FShown.isEmpty());
    }

    void detectFailureIsShownAndTheWindowGoesOn() {
        SkipWithoutPrivateNetwork();
        FWindow->ListItems->Append({"10.0.0.1", "", "earlier reply"});

        // Only loopback exists here: the default broadcast address has no route.
        QTest::mouseClick(FWindow->btnDetecter, Qt::LeftButton);
        // The socket error reaches the presenter with the executable's name as title, and the
        // earlier row stays because the failed send left the list as it was.
        QCOMPARE(FShown, QStringList{"tst_main_window | Erreur de socket n° 10051\r\n"
                                     "Le réseau est inaccessible."});
        QCOMPARE(Dump(*FWindow->ListItems), QStringList{"10.0.0.1||earlier reply"});

        // A second click shows the window still works after the error: a request arrives, the list
        // empties and no further error box appears.
        TTestAgent agent("127.0.0.1", kAgentPort);
        FWindow->EBroadcast->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(FWindow->btnDetecter, Qt::LeftButton);
        QVERIFY(agent.Receive(kWaitMs));
        QCOMPARE(FWindow->ListItems->rowCount(), 0);
        QCOMPARE(FShown.size(), 1);
    }

    void repliesBecomeRows_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("last");  // the description of the last reply sent
        QTest::addColumn<QStringList>("rows");
        // One data row for each shared reply filter case, converted from its UTF-16 tables.
        for (const TReplyFilterCase& c : kReplyFilterCases) {
            QStringList rows;
            for (const std::u16string& row : c.Rows) {
                rows << QString::fromStdU16String(row);
            }
            QTest::newRow(c.Name) << QString::fromStdU16String(c.Filter)
                                  << QByteArray::fromStdString(c.Last) << rows;
        }
    }
    void repliesBecomeRows() {
        QFETCH(QString, filter);
        QFETCH(QByteArray, last);
        QFETCH(QStringList, rows);
        FWindow->EFiltre->setText(filter);

        const std::vector<TFilterReply> replies = FilterReplies(last.toStdString());
        const std::uint16_t port = EndpointPort(*FWindow);
        for (const TFilterReply& reply : replies) {
            // Each reply is sent from its own loopback address through a temporary agent, so the
            // rows tell the senders apart.
            TTestAgent(reply.Address).SendTo(port, reply.Datagram);
        }
        QTRY_VERIFY_WITH_TIMEOUT(Addresses().endsWith(QStringLiteral("127.0.0.9")), kWaitMs);
        QCOMPARE(Dump(*FWindow->ListItems), rows);
    }

    void headerClicksSortOnce_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("sorted");
        QTest::addColumn<QStringList>("resorted");  // after a row with empty texts was added
        const auto texts = [](const auto& addresses) {
            QStringList list;
            for (const char16_t* address : addresses) {
                list << QString::fromUtf16(address);
            }
            return list;
        };
        for (const THeaderSortCase& c : kHeaderSortCases) {
            QTest::newRow(c.Name) << c.Column << texts(c.Sorted) << texts(c.Resorted);
        }
    }
    void headerClicksSortOnce() {
        QFETCH(int, column);
        QFETCH(QStringList, sorted);
        QFETCH(QStringList, resorted);
        TResultModel& rows = *FWindow->ListItems;
        const auto append = [&rows](const THeaderSortRow& row) {
            rows.Append({QString::fromUtf16(row.Address), QString::fromUtf16(row.Mac),
                         QString::fromUtf16(row.Description)});
        };
        for (const THeaderSortRow& row : kHeaderSortRows) {
            append(row);
        }

        // One click both sorts the rows and records the column in SortColumn.
        ClickHeader(column);
        QCOMPARE(FWindow->SortColumn, column);
        QCOMPARE(Addresses(), sorted);

        // A later row lands at the end until the next click, which sorts the same way again.
        append(kHeaderSortLateRow);
        QCOMPARE(Addresses(), sorted + QStringList{"0.0.0.0"});
        ClickHeader(column);
        QCOMPARE(Addresses(), resorted);
        // No sort indicator is shown, even though the clicks sorted the rows.
        QVERIFY(!FWindow->ListView1->header()->isSortIndicatorShown());
    }

    void exportWritesTheListThroughTheSaveDialog() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("liste.csv"));
        // A longer existing file checks that the export replaces its contents rather than
        // overwriting only their start.
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly) &&
                existing.write("older and longer contents than the export") > 0);
        existing.close();
        TResultModel& rows = *FWindow->ListItems;
        for (const THeaderSortRow& row : kExportRows) {
            rows.Append({QString::fromUtf16(row.Address), QString::fromUtf16(row.Mac),
                         QString::fromUtf16(row.Description)});
        }
        // Sorted first, so the file is expected in the shown order; the list must keep that order
        // after the export.
        ClickHeader(0);
        const QStringList shown = Dump(rows);

        // title, save mode, filters, selected filter, default suffix, no overwrite question,
        // proposed name
        QStringList settings;
        AnswerNextModal<QFileDialog>(this, [&](QFileDialog& dialog) {
            settings << dialog.windowTitle()
                     << (dialog.acceptMode() == QFileDialog::AcceptSave ? "save" : "open")
                     << dialog.nameFilters().join(";;") << dialog.selectedNameFilter()
                     << dialog.defaultSuffix()
                     << (dialog.testOption(QFileDialog::DontConfirmOverwrite) ? "replace"
                                                                              : "confirm")
                     << QFileInfo(dialog.selectedFiles().value(0)).completeBaseName();
            ChooseFile(dialog, path);
        });
        FWindow->ExporterenCSV1->trigger();
        QCOMPARE(settings,
                 (QStringList{"Export texte de la liste", "save",
                              "Fichier CSV (*.CSV);;Fichier texte (*.TXT);;Tous les fichiers (*.*)",
                              "Fichier CSV (*.CSV)", "csv", "replace", "SNMP"}));
        QVERIFY(FShown.isEmpty());

        QCOMPARE(ReadFile(path), QByteArray(kExportedBytes));
        QCOMPARE(Dump(rows), shown);
    }

    void cancelledExportWritesNothing() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The working folder is switched to the temporary one, so anything the cancelled export
        // wrote to a relative path would show in the listing; it is restored before the checks.
        const QString workingFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        AnswerNextModal<QFileDialog>(this, [&](QFileDialog& dialog) {
            dialog.setDirectory(folder.path());
            dialog.reject();
        });
        FWindow->ExporterenCSV1->trigger();
        QDir::setCurrent(workingFolder);
        // Hidden files count too, so even a file starting with a dot left behind fails the test.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(FShown.isEmpty());
    }

    void exportFailureIsShown_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // The message ends with the C library's text for ENOENT in the current locale, followed by
        // a period.
        QTest::newRow("cannot create")
            << "/nonexistent-ferlune-folder/liste.csv"
            << QStringLiteral(
                   "Impossible de créer le fichier \"/nonexistent-ferlune-folder/"
                   "liste.csv\". %1.")
                   .arg(QString::fromLocal8Bit(std::strerror(ENOENT)));
        // /dev/full opens for writing but fails every write, which gives the stream write error.
        QTest::newRow("cannot write") << "/dev/full"
                                      << "Erreur d'écriture dans le flux.";
    }
    void exportFailureIsShown() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        FWindow->ListItems->Append({"10.0.0.1", "", "one"});
        // The hook stands in for the save dialog by choosing path and confirming, so no modal loop
        // runs.
        FWindow->ExecuteSaveDialog = [&path](TSaveDialog& dialog) {
            dialog.FileName = path;
            return true;
        };
        FWindow->ExporterenCSV1->trigger();
        QCOMPARE(FShown, QStringList{"tst_main_window | " + message});
        // The failed export leaves the list's single row in place.
        QCOMPARE(FWindow->ListItems->rowCount(), 1);
    }

    // Closing deactivates the endpoint first, and a reply whose hand-over is already queued is
    // handled then, while every control still exists.
    void replyQueuedWhileClosingIsHandled() {
        // Declared first so that it is destroyed last, which puts the hook back after everything
        // else, even on an early return.
        TWakeHookRestorer restorer;
        std::atomic<bool> queued{false};
        // The flag is set when the listener asks to wake the window thread, that is, once the
        // reply's hand-over has been queued.
        SetWakeWindowThread([&queued](TThread* thread) {
            queued = true;
            Application().WakeWindowThread(thread);
        });
        QStringList listed;
        TResultModel* model = FWindow->ListItems;
        // The dump is taken at each insertion, because the model is gone by the time the window
        // has been destroyed.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [model, &listed] { listed = Dump(*model); });

        TTestAgent("127.0.0.2")
            .SendTo(EndpointPort(*FWindow), SysDescrResponse("R\xE9ponse tardive"));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        // Sleeps without running the event loop, so the queued hand-over cannot be served before
        // closing begins.
        while (!queued && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QVERIFY(queued);
        // Closing and destroying the window must handle the queued reply while the model still
        // exists, so listed holds its row.
        FWindow->close();
        FModelTester.reset();
        FWindow.reset();
        QCOMPARE(listed, QStringList{"127.0.0.2||Réponse tardive"});
    }
};

int main(int argc, char** argv) {
    // The child modes are recognized before the private network is entered, so the children print
    // without it.
    if (argc > 1 && std::strcmp(argv[1], kPrintCaptions) == 0) {
        return PrintCaptions(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], kPrintQtTexts) == 0) {
        return PrintQtTexts(argc, argv);
    }
    // Entered before TApplication is built; an empty result means the network tests may run.
    gPrivateNetworkFailure = EnterPrivateNetwork();
    TApplication application(argc, argv);
    TstMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main_window.moc"
