#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "transport/id_bytes.h"

class QAction;
class QFrame;
class QTreeView;
class TAdvEdit;
class TAdvGlowButton;
class TAdvMenuStyler;
class TAdvPopupMenu;
class TIdSocketHandle;
class TIdUDPListenerThread;
class TIdUDPServer;
class TMySNMPInfo;
class TResultModel;
struct TSaveDialog;
struct TWindowCaptions;

// The main window: a panel with the broadcast box, the filter box and the detect button above the
// result list. It owns its controls and the UDP endpoint, whose replies it lists.
//
// Construction applies the stored settings (French captions, endpoint active with broadcast on)
// and raises when the endpoint cannot be activated. Destruction deactivates the endpoint before
// any control goes, so that a reply handed over meanwhile still finds every control alive.
class TFichePrincipale : public QWidget {
    Q_OBJECT

    // The captions shown, whose language the export's dialog speaks too.
    const TWindowCaptions* FCaptions = nullptr;

  public:
    explicit TFichePrincipale(QWidget* parent = nullptr);
    ~TFichePrincipale() override;

    QFrame* Panel1 = nullptr;
    TAdvEdit* EBroadcast = nullptr;
    TAdvEdit* EFiltre = nullptr;
    TAdvGlowButton* btnDetecter = nullptr;
    QTreeView* ListView1 = nullptr;
    TResultModel* ListItems = nullptr;  // the rows that ListView1 shows
    TAdvPopupMenu* AdvPopupMenu1 = nullptr;
    QAction* ExporterenCSV1 = nullptr;
    std::unique_ptr<TAdvMenuStyler> AdvMenuStyler1;

    // Chosen once at creation from the user's locale.
    bool IsFrench = false;
    // The one message record of the window: cleared and refilled by every request and reply.
    std::unique_ptr<TMySNMPInfo> SNMPInfo;
    // The column whose header was clicked last.
    int SortColumn = 0;

    // Shows the export's save dialog; true when a file was chosen. Tests choose for the user.
    std::function<bool(TSaveDialog&)> ExecuteSaveDialog;

    // Declared last so that it goes first, also when construction fails half-way: its
    // deactivation still runs replies already handed over, and they use everything above.
    std::unique_ptr<TIdUDPServer> IdUDPServer;

    // Sets the English captions.
    void English();

    // Sends the discovery request to the broadcast box's address, then empties the list.
    void btnDetecterClick();
    // Lists one datagram received by the endpoint when it holds a binding that passes the filter.
    void IdUDPServerUDPRead(TIdUDPListenerThread& AThread, const TIdBytes& AData,
                            TIdSocketHandle& ABinding);
    // Sorts the list once by `column`.
    void ListView1ColumnClick(int column);
    // Saves the list, in its current order, to the file chosen in the save dialog.
    void ExporterenCSV1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CreateEndpoint();
    void FormCreate();
    void ApplyCaptions(const TWindowCaptions& captions);
    void KeepDetectButtonAnchored();
    // Repaints the list once the current burst of replies has been listed.
    void DeferListRepaint();
};
