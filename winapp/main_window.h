#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <functional>
#include <memory>

#include "discovery/agent_list.h"
#include "transport/id_bytes.h"
#include "winapp/adv_edit.h"
#include "winapp/handles.h"

class TIdSocketHandle;
class TIdUDPListenerThread;
class TIdUDPServer;
class TMySNMPInfo;
struct TSaveDialog;
struct TWindowCaptions;

// The main window: a panel with the broadcast box, the filter box and the detect button above the
// result list, a report-style list view that shows the agent list. It owns its controls and the
// UDP endpoint, whose replies it lists.
//
// Construction creates the window hidden with the stored settings (French captions, endpoint
// active with broadcast on) and raises when the endpoint cannot be activated. Closing the window,
// and destruction, deactivate the endpoint before any control goes, so that a reply handed over
// meanwhile still finds every control alive.
class TFichePrincipale {
  public:
    TFichePrincipale();
    ~TFichePrincipale();
    TFichePrincipale(const TFichePrincipale&) = delete;
    TFichePrincipale& operator=(const TFichePrincipale&) = delete;

    // Shows the window centred on the screen's work area.
    void Show();
    HWND Handle() const { return FHandle.get(); }

    HWND Panel1 = nullptr;
    std::unique_ptr<TAdvEdit> EBroadcast;
    std::unique_ptr<TAdvEdit> EFiltre;
    HWND btnDetecter = nullptr;
    HWND ListView1 = nullptr;       // shows ListItems, row for row
    HMENU AdvPopupMenu1 = nullptr;  // the list's context menu

    // Chosen once at creation from the user's locale.
    bool IsFrench = false;
    // The one message record of the window: cleared and refilled by every request and reply.
    std::unique_ptr<TMySNMPInfo> SNMPInfo;
    // The column whose header was clicked last.
    int SortColumn = 0;
    const TAgentList& ListItems() const { return FList; }
    // Adds a row at the end of the list, which shows it at once.
    void AppendRow(TAgentRow row);

    // Shows the export's save dialog; true when a file was chosen. Tests choose for the user.
    std::function<bool(TSaveDialog&)> ExecuteSaveDialog;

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

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleNotify(const NMHDR& header);
    void HandleCommand(int id);

    void CreateControls();
    void CreateEndpoint();
    void FormCreate();
    void ApplyCaptions(const TWindowCaptions& captions);
    // Pixels at the current density for `pixels` at 96 pixels per inch.
    int Scaled(int pixels) const;
    void ApplyDpi(int dpi);
    void Layout();
    void ShowListMenu(LPARAM screenPosition);
    void GiveListText(NMLVDISPINFOW& request) const;
    void ShowRowCount();
    void Close();

    int FDpi = USER_DEFAULT_SCREEN_DPI;
    TFontHandle FFont;
    TIconHandle FDetectPicture;
    TBitmapHandle FExportPicture;
    TMenuHandle FPopupMenu;
    // The captions shown, whose language the export's dialog speaks too.
    const TWindowCaptions* FCaptions = nullptr;
    // The rows that ListView1 shows, which asks for their texts as it paints.
    TAgentList FList;
    // Empty once the window is destroyed; goes before the pictures and the font it uses.
    TWindowHandle FHandle;

  public:
    // Declared last so that it goes first, also when construction fails half-way: its
    // deactivation still runs replies already handed over, and they use everything above.
    std::unique_ptr<TIdUDPServer> IdUDPServer;
};
