/*
 * Builds the main window, sets its captions in the locale's language and wires its controls: the
 * detect button sends the discovery request through the UDP endpoint, each reply the endpoint
 * hands over is read into a row and appended to the model, a header click sorts the model, and the
 * popup menu exports it to CSV. Each handler the event loop starts runs inside
 * Application().Guard, so an exception shows the error box instead of leaving through Qt. The
 * controls are built before the endpoint whose replies write into them.
 */
#include "app/main_window.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>
#include <optional>
#include <string>
#include <tuple>

#include "app/application.h"
#include "app/captions.h"
#include "app/code_page.h"
#include "app/locale_text.h"
#include "app/result_model.h"
#include "app/save_dialog.h"
#include "app/widgets/adv_edit.h"
#include "app/widgets/adv_glow_button.h"
#include "app/widgets/adv_popup_menu.h"
#include "discovery/agent_detection.h"
#include "discovery/agent_row.h"
#include "discovery/csv_file.h"
#include "discovery/discovery_request.h"
#include "snmp/snmp_info.h"
#include "transport/socket_handle.h"
#include "transport/udp_server.h"

namespace {

// Starting client size in pixels; the window then opens centred on the primary screen.
constexpr QSize kClientSize(911, 286);
constexpr char kWindowFontFamily[] = "Tahoma";
constexpr int kWindowFontPoints = 8;

// Fixed height of the top panel; the list takes all the height below it.
constexpr int kPanelHeight = 33;
// Rectangles relative to the panel: left, top, width, height.
constexpr QRect kBroadcastBox(88, 6, 121, 21);
constexpr QRect kFilterBox(312, 6, 169, 21);
// QRect::right() is left + width - 1, so this button ends at 909, and the gap below is 911 - 909 -
// 1 = 1 pixel.
constexpr QRect kDetectButton(835, 1, 75, 31);
// The detect button keeps this distance from the panel's right edge when the window resizes.
constexpr int kDetectButtonRightGap = kClientSize.width() - kDetectButton.right() - 1;
// The last column has no width of its own; it stretches to the view's edge.
constexpr int kAddressColumnWidth = 100;
constexpr int kMacColumnWidth = 125;

// Replies can arrive by the thousand within milliseconds, and repainting the list after each one
// costs far more than listing it: the list is repainted at most once per interval instead.
constexpr int kListRepaintIntervalMs = 16;

constexpr char kDetectPicture[] = ":/ferlune/detect.png";
constexpr char kExportPicture[] = ":/ferlune/export.png";

// ApplyCaptions indexes the caption table with the model's column range, so the two counts must
// agree.
static_assert(std::tuple_size_v<TColumnCaptions> == TResultModel::ColumnCount);

// Takes the highlight colour as background; without autoFill the widget would not paint it.
void FillWithHighlight(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

// Controls first, then the endpoint whose replies write into them, then the locale settings, which
// rename the controls and create the message record.
TFichePrincipale::TFichePrincipale(QWidget* parent)
    : QWidget(parent),
      AdvMenuStyler1(std::make_unique<TAdvMenuStyler>()),
      ExecuteSaveDialog([this](TSaveDialog& dialog) { return dialog.Execute(this); }) {
    CreateControls();
    CreateEndpoint();
    FormCreate();
}

TFichePrincipale::~TFichePrincipale() {
    // Before any control goes: deactivating still runs the replies already handed over.
    IdUDPServer.reset();
}

void TFichePrincipale::CreateControls() {
    setWindowTitle(QString::fromUtf8(kWindowCaption));
    QFont windowFont(QString::fromLatin1(kWindowFontFamily), kWindowFontPoints);
    windowFont.setStyleHint(QFont::SansSerif);
    setFont(windowFont);
    FillWithHighlight(*this);
    resize(kClientSize);
    // With no primary screen the window stays where the system places it; otherwise its centre
    // goes to the centre of the available area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setFixedHeight(kPanelHeight);
    FillWithHighlight(*Panel1);
    // The window filters the panel's events so that each resize re-anchors the detect button.
    Panel1->installEventFilter(this);

    EBroadcast = new TAdvEdit(Panel1);
    EBroadcast->setGeometry(kBroadcastBox);
    EBroadcast->setText(QString::fromLatin1(kInitialBroadcast));
    EFiltre = new TAdvEdit(Panel1);
    EFiltre->setGeometry(kFilterBox);

    btnDetecter = new TAdvGlowButton(Panel1);
    btnDetecter->setGeometry(kDetectButton);
    btnDetecter->setIcon(QIcon(QString::fromLatin1(kDetectPicture)));
    // Guard keeps an exception from the click inside this handler and shows it in the error box.
    connect(btnDetecter, &QPushButton::clicked, this,
            [this] { Application().Guard([this] { btnDetecterClick(); }); });

    ListItems = new TResultModel(this);
    ListView1 = new QTreeView(this);
    // The list keeps the system's colours; only the panel takes the highlight colour.
    ListView1->setPalette(QGuiApplication::palette());
    ListView1->setModel(ListItems);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    // Uniform heights spare the view from measuring each row, which counts when replies arrive by
    // the thousand.
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does no sorting of its own: a header click asks the model to sort once, and no
    // indicator is shown.
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(TResultModel::ColAddress, kAddressColumnWidth);
    ListView1->setColumnWidth(TResultModel::ColMac, kMacColumnWidth);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        Application().Guard([this, column] { ListView1ColumnClick(column); });
    });

    AdvPopupMenu1 = new TAdvPopupMenu(this);
    AdvPopupMenu1->SetMenuStyler(*AdvMenuStyler1);
    // Created without text; ApplyCaptions gives the entry its caption.
    ExporterenCSV1 =
        AdvPopupMenu1->addAction(QIcon(QString::fromLatin1(kExportPicture)), QString());
    connect(ExporterenCSV1, &QAction::triggered, this,
            [this] { Application().Guard([this] { ExporterenCSV1Click(); }); });
    // A right click on the column headers opens the list's menu as well.
    const std::array<QAbstractItemView*, 2> menuAreas = {ListView1, ListView1->header()};
    // Both the rows and the header open the menu; the position comes in the area's viewport
    // coordinates, hence the mapping from that viewport to the screen.
    for (QAbstractItemView* area : menuAreas) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this,
                [this, area](const QPoint& position) {
                    AdvPopupMenu1->popup(area->viewport()->mapToGlobal(position));
                });
    }

    // No margins or spacing: the panel sits flush on top, and stretch factor 1 gives the list all
    // the remaining height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ListView1, 1);

    // Keyboard focus goes broadcast box, filter box, detect button, list.
    setTabOrder(EBroadcast, EFiltre);
    setTabOrder(EFiltre, btnDetecter);
    setTabOrder(btnDetecter, ListView1);

    // French by default; FormCreate switches to English when the locale is not French.
    ApplyCaptions(kFrenchCaptions);
}

// Each datagram the endpoint receives goes to IdUDPServerUDPRead; when activation raises, the
// constructor fails and main shows the start-up error.
void TFichePrincipale::CreateEndpoint() {
    IdUDPServer = CreateDetectionEndpoint(
        [this](TIdUDPListenerThread& AThread, const TIdBytes& AData, TIdSocketHandle& ABinding) {
            IdUDPServerUDPRead(AThread, AData, ABinding);
        });
}

void TFichePrincipale::FormCreate() {
    // An empty or unreadable locale name is not French, so the window then falls back to English.
    IsFrench = IsFrenchLocale(GetLocaleText(kLocaleAbbreviatedLanguageName));
    if (IsFrench) {
        // Only French needs Qt's translator; Qt's own texts are English already.
        Application().TranslateQtIntoFrench();
    } else {
        English();
    }
    // Built from the stored community and agent port; btnDetecterClick and IdUDPServerUDPRead both
    // dereference it.
    SNMPInfo = std::make_unique<TMySNMPInfo>(kReadCommunity, kAgentPort);
}

void TFichePrincipale::English() {
    ApplyCaptions(kEnglishCaptions);
}

// Keeps the set so that the export dialog later speaks the same language, then renames every
// labelled control and each column caption.
void TFichePrincipale::ApplyCaptions(const TWindowCaptions& captions) {
    FCaptions = &captions;
    EBroadcast->SetLabelCaption(Caption(captions.BroadcastLabel));
    EFiltre->SetLabelCaption(Caption(captions.FilterLabel));
    btnDetecter->setText(Caption(captions.DetectButton));
    for (int column = 0; column < TResultModel::ColumnCount; ++column) {
        ListItems->SetColumnCaption(column,
                                    Caption(captions.Columns[static_cast<std::size_t>(column)]));
    }
    ExporterenCSV1->setText(Caption(captions.ExportEntry));
}

bool TFichePrincipale::eventFilter(QObject* watched, QEvent* event) {
    // Only the panel's resizes matter; every event still goes on to the base filter, so nothing is
    // swallowed.
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        KeepDetectButtonAnchored();
    }
    return QWidget::eventFilter(watched, event);
}

// With the 1-pixel gap, a panel 1200 wide puts the 75-wide button at x = 1200 - 1 - 75 = 1124, at
// its designed top.
void TFichePrincipale::KeepDetectButtonAnchored() {
    btnDetecter->move(Panel1->width() - kDetectButtonRightGap - btnDetecter->width(),
                      kDetectButton.top());
}

// The broadcast text goes as UTF-16 along with the conversion for its address; the callback lets
// DetectAgents empty the list at its own point in the sequence.
void TFichePrincipale::btnDetecterClick() {
    DetectAgents(*SNMPInfo, *IdUDPServer, EBroadcast->text().toStdU16String(), WindowTextToOctets,
                 [this] { ListItems->Clear(); });
}

// The filter's text is read at each reply, so an edit of the filter affects only replies that
// arrive after it.
void TFichePrincipale::IdUDPServerUDPRead(TIdUDPListenerThread&, const TIdBytes& AData,
                                          TIdSocketHandle& ABinding) {
    std::optional<TAgentRow> row = ReadAgentRow(
        *SNMPInfo, std::string_view(reinterpret_cast<const char*>(AData.data()), AData.size()),
        ABinding.PeerIP(), EFiltre->text().toStdU16String());
    // No row: the datagram gave no usable answer or failed the filter, so nothing is listed and no
    // repaint is scheduled.
    if (!row) {
        return;
    }
    ListItems->AppendAgent(std::move(*row));
    DeferListRepaint();
}

// Disabled updates mark a pending repaint: the first reply of a burst disables painting and starts
// one 16 ms timer, later replies find painting off and return, and the timer's re-enable repaints
// all that was listed meanwhile; 1000 replies within 16 ms cost one repaint, not 1000.
void TFichePrincipale::DeferListRepaint() {
    if (!ListView1->updatesEnabled()) {
        return;
    }
    ListView1->setUpdatesEnabled(false);
    // Parented to the view, so the timer's call is dropped if the view goes first.
    QTimer::singleShot(kListRepaintIntervalMs, ListView1,
                       [view = ListView1] { view->setUpdatesEnabled(true); });
}

// The column is only recorded here; the sort itself is the model's.
void TFichePrincipale::ListView1ColumnClick(int column) {
    SortColumn = column;
    ListItems->SortByColumn(column);
}

// FCaptions gives the dialog its language; a cancelled dialog ends without writing, and a write
// error raises out to Guard, which shows it.
void TFichePrincipale::ExporterenCSV1Click() {
    TSaveDialog SaveDialog{
        .DefaultExt = QString::fromLatin1(kExportExtension),
        .Title = Caption(FCaptions->ExportDialogTitle),
        .Filter = Caption(FCaptions->ExportDialogFilter),
        .FileName = QString::fromLatin1(kExportProposedName),
    };
    if (!ExecuteSaveDialog(SaveDialog)) {
        return;
    }
    // The bytes are built once the dialog has closed, so replies listed meanwhile are saved too.
    WriteCsvFile(QFileInfo(SaveDialog.FileName).absoluteFilePath().toStdString(),
                 ListItems->List().CsvBytes(FCaptions->Columns, WindowTextToOctets));
}
