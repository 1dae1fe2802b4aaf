/*
 * The main window: a panel with the broadcast and filter edits and the detect button, an
 * owner-data list view of replying agents, and a popup menu with one export entry. Detect hands
 * the broadcast text to DetectAgents along with the UDP endpoint. Each reply reaches
 * IdUDPServerUDPRead, which turns it into a row with the current filter and appends it to FList.
 * The list view holds only the row count and asks for each cell's text through LVN_GETDISPINFOW.
 * Sizes are given at 96 pixels per inch and scaled by FDpi; ApplyDpi rebuilds the font and
 * pictures and lays the controls out again. The endpoint is destroyed before the window in both
 * the destructor and Close.
 */
#include "winapp/main_window.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "discovery/agent_detection.h"
#include "discovery/agent_row.h"
#include "discovery/code_page.h"
#include "discovery/csv_file.h"
#include "discovery/discovery_request.h"
#include "discovery/ui_language.h"
#include "discovery/utf8.h"
#include "discovery/window_captions.h"
#include "snmp/snmp_info.h"
#include "transport/exception.h"
#include "transport/socket_handle.h"
#include "transport/udp_server.h"
#include "winapp/application.h"
#include "winapp/control_ids.h"
#include "winapp/panel.h"
#include "winapp/resource_ids.h"
#include "winapp/save_dialog.h"
#include "winapp/wide_text.h"

namespace {

constexpr wchar_t kWindowClass[] = L"TFichePrincipale";

// Sizes and places in pixels at 96 pixels per inch, scaled to the screen's density.
constexpr SIZE kClientSize{911, 286};
constexpr wchar_t kWindowFontFamily[] = L"Tahoma";
constexpr int kWindowFontPoints = 8;
constexpr int kPointsPerInch = 72;
constexpr int kPanelHeight = 33;
// Left, top, right, bottom: a box 121 pixels wide and 21 high; TAdvEdit places its label to the
// left of it.
constexpr RECT kBroadcastBox{88, 6, 88 + 121, 6 + 21};
constexpr RECT kFilterBox{312, 6, 312 + 169, 6 + 21};
// At 96 pixels per inch the button is 75 by 31 pixels. Its gap to the right edge is 911 - 910 = 1
// pixel, so Layout puts its left at client.right - 76 however wide the window grows.
constexpr RECT kDetectButton{835, 1, 835 + 75, 1 + 31};
// The detect button keeps this distance from the panel's right edge when the window resizes.
constexpr int kDetectButtonRightGap = kClientSize.cx - kDetectButton.right;
// Widths that ApplyDpi gives the leading columns, in column order; Layout sizes the description
// column.
constexpr int kColumnWidths[] = {100, 125};
constexpr int kPictureSize = 16;

// A dotted address or MAC text is ASCII and shows as it is.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// This is the density at creation; later changes arrive with WM_DPICHANGED.
int ScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

HFONT CreateWindowFont(int dpi) {
    // A negative height asks for the character height rather than the cell height. 8 points is
    // MulDiv(8, 96, 72) = 11 pixels at 96 pixels per inch, and 16 at 144.
    return ::CreateFontW(-::MulDiv(kWindowFontPoints, dpi, kPointsPerInch), 0, 0, 0, FW_NORMAL,
                         FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         kWindowFontFamily);
}

HICON LoadPicture(int id, int size) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                           IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// A menu shows a 32-bit bitmap with its alpha channel; the picture is drawn into one.
HBITMAP MenuBitmap(int id, int size) {
    // The icon is destroyed when the function returns; the bitmap keeps its own drawing of it.
    const TIconHandle icon(LoadPicture(id, size));
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;  // top-down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The bitmap is selected out again before DeleteDC, so it stays valid, and the caller owns it.
    const HDC context = ::CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = ::CreateDIBSection(context, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(context, bitmap);
    ::DrawIconEx(context, 0, 0, icon.get(), size, size, 0, nullptr, DI_NORMAL);
    ::SelectObject(context, previous);
    ::DeleteDC(context);
    return bitmap;
}

void SetColumnCaption(HWND list, int column, const std::wstring& caption) {
    LVCOLUMNW settings{};
    settings.mask = LVCF_TEXT;
    settings.pszText = const_cast<wchar_t*>(caption.c_str());
    ListView_SetColumn(list, column, &settings);
}

void Place(HWND control, int left, int top, int width, int height) {
    ::MoveWindow(control, left, top, width, height, TRUE);
}

}  // namespace

TFichePrincipale::TFichePrincipale()
    : ExecuteSaveDialog([this](TSaveDialog& dialog) { return dialog.Execute(Handle()); }) {
    CreateControls();
    CreateEndpoint();
    // FormCreate runs after CreateControls, so English captions replace the French ones applied
    // there.
    FormCreate();
}

TFichePrincipale::~TFichePrincipale() {
    // Before any control goes: deactivating still runs the replies already handed over.
    IdUDPServer.reset();
    // If the system already destroyed the window, WM_NCDESTROY has emptied FHandle and this does
    // nothing.
    FHandle.reset();
}

void TFichePrincipale::CreateControls() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadPicture(IDI_FERLUNE, ::GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = LoadPicture(IDI_FERLUNE, ::GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // System colour brushes are given as the colour index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExW(&windowClass);

    FDpi = ScreenDpi();
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // AdjustWindowRectEx grows the rectangle by the frame and caption, so the client area comes
    // out at 911 by 286 scaled.
    RECT frame{0, 0, Scaled(kClientSize.cx), Scaled(kClientSize.cy)};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_CONTROLPARENT);
    // The procedure keeps the object from the first message on (WM_NCCREATE), and the handle with
    // it: FHandle holds the window even when creating the controls below fails.
    ::CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, WideCaption(kWindowCaption).c_str(), style,
                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, this);
    if (Handle() == nullptr) {
        RaiseLastOSError(static_cast<int>(::GetLastError()));
    }

    Panel1 = CreatePanel(Handle());
    EBroadcast = std::make_unique<TAdvEdit>(Panel1, idBroadcast);
    EBroadcast->SetText(WideCaption(kInitialBroadcast));
    EFiltre = std::make_unique<TAdvEdit>(Panel1, idFilter);
    btnDetecter = ::CreateWindowExW(
        0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, Panel1,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(idDetect)), nullptr, nullptr);

    // LVS_OWNERDATA: the list stores no text, only a row count. GiveListText supplies each cell on
    // request.
    ListView1 =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                              LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                          0, 0, 0, 0, Handle(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(idList)), nullptr, nullptr);
    ListView_SetExtendedListViewStyle(ListView1, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // Columns start with no caption; ApplyCaptions gives them text, and ApplyDpi and Layout give
    // them widths.
    for (int column = 0; column < TAgentList::ColumnCount; ++column) {
        LVCOLUMNW settings{};
        settings.mask = LVCF_TEXT | LVCF_SUBITEM;
        settings.pszText = const_cast<wchar_t*>(L"");
        settings.iSubItem = column;
        ListView_InsertColumn(ListView1, column, &settings);
    }

    // FPopupMenu owns the menu; AdvPopupMenu1 is the bare handle used in calls.
    FPopupMenu.reset(::CreatePopupMenu());
    AdvPopupMenu1 = FPopupMenu.get();
    ::AppendMenuW(AdvPopupMenu1, MF_STRING, idExport, L"");

    // The font is set before the captions, so each label is measured in the font it draws with.
    ApplyDpi(FDpi);
    ApplyCaptions(kFrenchCaptions);
}

void TFichePrincipale::CreateEndpoint() {
    IdUDPServer = CreateDetectionEndpoint(
        [this](TIdUDPListenerThread& AThread, const TIdBytes& AData, TIdSocketHandle& ABinding) {
            IdUDPServerUDPRead(AThread, AData, ABinding);
        });
}

void TFichePrincipale::FormCreate() {
    IsFrench = IsFrenchLocale(UserLocaleAbbreviation());
    if (!IsFrench) {
        English();
    }
    // Detect and the read handler dereference SNMPInfo; it exists once construction ends.
    SNMPInfo = std::make_unique<TMySNMPInfo>(kReadCommunity, kAgentPort);
}

void TFichePrincipale::English() {
    ApplyCaptions(kEnglishCaptions);
}

void TFichePrincipale::ApplyCaptions(const TWindowCaptions& captions) {
    // Only a pointer is kept: the export later reads its dialog texts and column names from it.
    FCaptions = &captions;
    EBroadcast->SetLabelCaption(WideCaption(captions.BroadcastLabel));
    EFiltre->SetLabelCaption(WideCaption(captions.FilterLabel));
    ::SetWindowTextW(btnDetecter, WideCaption(captions.DetectButton).c_str());
    for (int column = 0; column < TAgentList::ColumnCount; ++column) {
        SetColumnCaption(ListView1, column,
                         WideCaption(captions.Columns[static_cast<std::size_t>(column)]));
    }
    // The entry text is held in a local so that dwTypeData points at live text during
    // SetMenuItemInfoW.
    const std::wstring entry = WideCaption(captions.ExportEntry);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = const_cast<wchar_t*>(entry.c_str());
    ::SetMenuItemInfoW(AdvPopupMenu1, idExport, FALSE, &item);
}

// The window is centred on the work area, the screen minus the taskbar, without changing its size.
void TFichePrincipale::Show() {
    RECT workArea;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    RECT frame;
    ::GetWindowRect(Handle(), &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(Handle(), nullptr, workArea.left + (workArea.right - workArea.left - width) / 2,
                   workArea.top + (workArea.bottom - workArea.top - height) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
    ::ShowWindow(Handle(), SW_SHOWNORMAL);
    ::UpdateWindow(Handle());
    ::SetFocus(EBroadcast->Box());
}

int TFichePrincipale::Scaled(int pixels) const {
    // MulDiv rounds: at 144 pixels per inch, Scaled(121) is 181.5, rounded to 182.
    return ::MulDiv(pixels, FDpi, USER_DEFAULT_SCREEN_DPI);
}

void TFichePrincipale::ApplyDpi(int dpi) {
    FDpi = dpi;
    FFont.reset(CreateWindowFont(dpi));
    for (HWND control : {btnDetecter, ListView1}) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont.get()), TRUE);
    }
    EBroadcast->SetFont(FFont.get(), dpi);
    EFiltre->SetFont(FFont.get(), dpi);

    FDetectPicture.reset(LoadPicture(IDI_DETECT, Scaled(kPictureSize)));
    ::SendMessageW(btnDetecter, BM_SETIMAGE, IMAGE_ICON,
                   reinterpret_cast<LPARAM>(FDetectPicture.get()));
    // The menu uses the bitmap without owning it. The item gets the new picture first, and only
    // then does the move release the old one held in FExportPicture.
    TBitmapHandle exportPicture(MenuBitmap(IDI_EXPORT, Scaled(kPictureSize)));
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_BITMAP;
    item.hbmpItem = exportPicture.get();
    ::SetMenuItemInfoW(AdvPopupMenu1, idExport, FALSE, &item);
    FExportPicture = std::move(exportPicture);

    for (int column = 0; column < TAgentList::ColumnCount - 1; ++column) {
        ListView_SetColumnWidth(ListView1, column, Scaled(kColumnWidths[column]));
    }
    Layout();
}

void TFichePrincipale::Layout() {
    RECT client;
    ::GetClientRect(Handle(), &client);
    const int panelHeight = Scaled(kPanelHeight);
    Place(Panel1, 0, 0, client.right, panelHeight);
    const auto scaled = [this](const RECT& bounds) {
        return RECT{Scaled(bounds.left), Scaled(bounds.top), Scaled(bounds.right),
                    Scaled(bounds.bottom)};
    };
    EBroadcast->SetBounds(scaled(kBroadcastBox));
    EFiltre->SetBounds(scaled(kFilterBox));
    const RECT button = scaled(kDetectButton);
    const int buttonWidth = button.right - button.left;
    // The button is anchored to the right edge, keeping its scaled gap.
    Place(btnDetecter, client.right - Scaled(kDetectButtonRightGap) - buttonWidth, button.top,
          buttonWidth, button.bottom - button.top);
    // The height is clamped at zero: at 96 pixels per inch a 20-pixel client under the 33-pixel
    // panel gives 0, not -13.
    Place(ListView1, 0, panelHeight, client.right, std::max(0L, client.bottom - panelHeight));
    // The description column fills the rest of the list's width.
    ListView_SetColumnWidth(ListView1, TAgentList::ColDescription, LVSCW_AUTOSIZE_USEHEADER);
}

void TFichePrincipale::btnDetecterClick() {
    // The last argument empties FList and sets the list view's count back to zero.
    DetectAgents(*SNMPInfo, *IdUDPServer, Utf16(EBroadcast->Text()), TextToCodePage, [this] {
        FList.Clear();
        ShowRowCount();
    });
}

void TFichePrincipale::IdUDPServerUDPRead(TIdUDPListenerThread&, const TIdBytes& AData,
                                          TIdSocketHandle& ABinding) {
    // AData is read in place as characters; it is valid only for this call. The sender comes from
    // the binding's peer. The filter is read at each reply, so editing it during detection affects
    // the replies that follow.
    std::optional<TAgentRow> row = ReadAgentRow(
        *SNMPInfo, std::string_view(reinterpret_cast<const char*>(AData.data()), AData.size()),
        ABinding.PeerIP(), Utf16(EFiltre->Text()));
    if (row) {
        AppendRow(std::move(*row));
    }
}

void TFichePrincipale::AppendRow(TAgentRow row) {
    FList.Append(std::move(row));
    ShowRowCount();
}

void TFichePrincipale::ShowRowCount() {
    // Only the rows that changed are painted again; the list keeps its scroll position.
    ListView_SetItemCountEx(ListView1, static_cast<int>(FList.Rows().size()),
                            LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

// SortByColumn's result maps each row's old index to its new one.
void TFichePrincipale::ListView1ColumnClick(int column) {
    SortColumn = column;
    const int selected = ListView_GetNextItem(ListView1, -1, LVNI_SELECTED);
    const std::vector<std::size_t> newPosition = FList.SortByColumn(column);
    // The selection follows its row.
    if (selected >= 0) {
        // For example, if the selected row 0 moves to 3 after the sort, row 3 is selected and
        // focused.
        const int moved = static_cast<int>(newPosition[static_cast<std::size_t>(selected)]);
        // Item -1 clears the selection and focus from every row.
        ListView_SetItemState(ListView1, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(ListView1, moved, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    ::InvalidateRect(ListView1, nullptr, TRUE);
}

void TFichePrincipale::ExporterenCSV1Click() {
    TSaveDialog SaveDialog{
        .DefaultExt = WideCaption(kExportExtension),
        .Title = WideCaption(FCaptions->ExportDialogTitle),
        .Filter = WideCaption(FCaptions->ExportDialogFilter),
        .FileName = WideCaption(kExportProposedName),
    };
    // False when the dialog is cancelled; then nothing is written.
    if (!ExecuteSaveDialog(SaveDialog)) {
        return;
    }
    // The bytes are built once the dialog has closed, so replies listed meanwhile are saved too.
    WriteCsvFile(Utf16ToUtf8(Utf16(SaveDialog.FileName)),
                 FList.CsvBytes(FCaptions->Columns, TextToCodePage));
}

void TFichePrincipale::ShowListMenu(LPARAM screenPosition) {
    // GET_X_LPARAM and GET_Y_LPARAM keep the sign, so positions on a monitor left of or above the
    // primary one stay correct.
    POINT at{GET_X_LPARAM(screenPosition), GET_Y_LPARAM(screenPosition)};
    // From the keyboard (the Menu key, Shift+F10) the menu opens at the selected row, else at the
    // list's top left corner.
    if (screenPosition == -1) {
        RECT place{};
        const int selected = ListView_GetNextItem(ListView1, -1, LVNI_SELECTED);
        if (selected < 0 || !ListView_GetItemRect(ListView1, selected, &place, LVIR_LABEL)) {
            ::GetClientRect(ListView1, &place);
        }
        // The menu opens at the left of the chosen rectangle's bottom edge; for a selected row,
        // that is just below its label.
        at = {place.left, place.bottom};
        ::ClientToScreen(ListView1, &at);
    }
    const UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD;
    // With TPM_RETURNCMD the chosen identifier is returned rather than posted as WM_COMMAND, and 0
    // means dismissed. The export runs under Guard, so a failed write shows in the error box.
    if (::TrackPopupMenu(AdvPopupMenu1, flags, at.x, at.y, 0, Handle(), nullptr) == idExport) {
        Application().Guard([this] { ExporterenCSV1Click(); });
    }
}

void TFichePrincipale::GiveListText(NMLVDISPINFOW& request) const {
    LVITEMW& item = request.item;
    // Requests without text, without room, or for an index outside FList are left untouched.
    if ((item.mask & LVIF_TEXT) == 0 || item.cchTextMax <= 0 || item.iItem < 0 ||
        static_cast<std::size_t>(item.iItem) >= FList.Rows().size()) {
        return;
    }
    const std::u16string& text =
        CellText(FList.Rows()[static_cast<std::size_t>(item.iItem)], item.iSubItem);
    // At most cchTextMax - 1 characters are copied, then a terminator: a 10-character cell in a
    // 5-character buffer becomes 4 characters and a null. cchTextMax is already known to be
    // positive, so the subtraction cannot wrap.
    const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
    std::copy_n(text.begin(), length, item.pszText);
    item.pszText[length] = L'\0';
}

void TFichePrincipale::Close() {
    // Before any control goes: deactivating still runs the replies already handed over.
    IdUDPServer.reset();
    ::DestroyWindow(Handle());
}

LRESULT CALLBACK TFichePrincipale::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    // lpCreateParams is the `this` passed to CreateWindowExW in CreateControls.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TFichePrincipale*>(
            reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->FHandle.reset(window);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Messages before WM_NCCREATE, and after the object is detached, find no object and get the
    // default handling.
    auto* self = reinterpret_cast<TFichePrincipale*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // Destroyed by the system (closing): nothing is left to destroy.
        (void)self->FHandle.release();
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return self->HandleMessage(window, message, wParam, lParam);
}

LRESULT TFichePrincipale::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // WM_SIZE arrives during CreateWindowExW, before the children exist. ListView1 is
            // created after the panel, edits and button, so a non-null list means Layout has every
            // control.
            if (ListView1 != nullptr) {
                Layout();
            }
            return 0;
        case WM_DPICHANGED: {
            // The window takes the suggested rectangle first, so the Layout run by ApplyDpi sees
            // the new client size.
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(window, nullptr, suggested.left, suggested.top,
                           suggested.right - suggested.left, suggested.bottom - suggested.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            // HIWORD carries the new vertical density.
            ApplyDpi(HIWORD(wParam));
            return 0;
        }
        case WM_COMMAND:
            HandleCommand(LOWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return HandleNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_CONTEXTMENU:
            // wParam is the window that was clicked, so the header's context menu opens the same
            // list menu.
            if (reinterpret_cast<HWND>(wParam) == ListView1 ||
                reinterpret_cast<HWND>(wParam) == ListView_GetHeader(ListView1)) {
                ShowListMenu(lParam);
                return 0;
            }
            break;
        case WM_CLOSE:
            // The default would destroy the window directly; Close resets the endpoint first.
            Close();
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void TFichePrincipale::HandleCommand(int id) {
    if (id == idDetect) {
        Application().Guard([this] { btnDetecterClick(); });
    }
}

LRESULT TFichePrincipale::HandleNotify(const NMHDR& header) {
    if (header.hwndFrom != ListView1) {
        return 0;
    }
    switch (header.code) {
        case LVN_GETDISPINFOW:
            // The notification comes from the list itself and is writable; GiveListText fills the
            // buffer it supplies.
            GiveListText(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
            return 0;
        case LVN_COLUMNCLICK: {
            const int column = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
            // The sort runs under Guard, so an exception from it is shown and never unwinds
            // through the list's notification.
            Application().Guard([this, column] { ListView1ColumnClick(column); });
            return 0;
        }
        default:
            return 0;
    }
}
