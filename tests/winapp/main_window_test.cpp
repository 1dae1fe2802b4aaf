// The Win32 window, in this process, on Wine's window system without a display: its controls,
// captions and layout, detection against loopback agents, the reply, sort and export tables that
// the Qt window passes too, and the order of closing.
#include "winapp/main_window.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/agent_row.h"
#include "discovery/utf8.h"
#include "tests/discovery/export_table.h"
#include "tests/discovery/header_sort_table.h"
#include "tests/discovery/reply_filter_table.h"
#include "tests/discovery/sys_descr_response.h"
#include "tests/discovery/window_caption_table.h"
#include "tests/snmp/discovery_request_octets.h"
#include "tests/winapp/loopback_agent.h"
#include "transport/handover.h"
#include "transport/socket_handle.h"
#include "transport/system_error_text.h"
#include "transport/udp_server.h"
#include "winapp/application.h"
#include "winapp/save_dialog.h"
#include "winapp/wide_text.h"

namespace {

// This is an upper bound on every wait for a datagram or a window update; each wait ends as soon
// as its condition holds.
constexpr int kWaitMs = 20000;
// Agents that must receive the window's discovery request bind this port, since the detect tests
// find the request there.
constexpr std::uint16_t kAgentPort = 161;

// Wide text is turned into UTF-8 so that it compares directly with the byte strings of the shared
// tables and of the error messages.
std::string Utf8(const std::wstring& text) {
    return Utf16ToUtf8(Utf16(text));
}

// Dispatches the window thread's messages, as its loop does, until `done` or the wait is over.
bool RunMessagesUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    // The condition is checked before each pass, so one that already holds returns without
    // dispatching anything; each pass drains every queued message and then sleeps 1 ms, and the
    // deadline is only checked between passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::wstring ItemText(HWND list, int item, int column) {
    // The buffer is zeroed so that a failed read yields an empty string; text longer than 1023
    // characters comes back cut.
    wchar_t text[1024] = {};
    ListView_GetItemText(list, item, column, text, static_cast<int>(std::size(text)));
    return text;
}

// What the list view shows, row by row: address, MAC text and description joined by "|".
std::vector<std::u16string> ShownRows(HWND list) {
    std::vector<std::u16string> rows;
    for (int item = 0; item < ListView_GetItemCount(list); ++item) {
        rows.push_back(Utf16(ItemText(list, item, 0) + L"|" + ItemText(list, item, 1) + L"|" +
                             ItemText(list, item, 2)));
    }
    return rows;
}

std::vector<std::u16string> ShownAddresses(HWND list) {
    std::vector<std::u16string> addresses;
    for (int item = 0; item < ListView_GetItemCount(list); ++item) {
        addresses.push_back(Utf16(ItemText(list, item, 0)));
    }
    return addresses;
}

std::wstring ColumnCaption(HWND list, int column) {
    wchar_t text[256] = {};
    // Only LVCF_TEXT is asked for, so only the caption is copied into the 256-character buffer.
    LVCOLUMNW settings{};
    settings.mask = LVCF_TEXT;
    settings.pszText = text;
    settings.cchTextMax = static_cast<int>(std::size(text));
    ListView_GetColumn(list, column, &settings);
    return text;
}

// A child's place in its parent's client area.
RECT Bounds(HWND child) {
    // GetWindowRect gives screen coordinates; MapWindowPoints, told to convert 2 points, converts
    // both corners (the RECT is read as two POINTs) into the parent's client coordinates.
    RECT bounds;
    ::GetWindowRect(child, &bounds);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// The result is "left,top widthxheight": a rectangle from 88,6 to 209,27 gives "88,6 121x21".
std::string Text(const RECT& bounds) {
    std::ostringstream text;
    text << bounds.left << "," << bounds.top << " " << bounds.right - bounds.left << "x"
         << bounds.bottom - bounds.top;
    return text.str();
}

// A left click in the middle of a column's header, as the mouse makes it.
void ClickHeader(HWND list, int column) {
    // The item rectangle is in the header's own coordinates, which is what WM_LBUTTONDOWN expects.
    // Both messages are sent, not posted, and the tests check the order right after with no
    // message pump in between.
    const HWND header = ListView_GetHeader(list);
    RECT item;
    Header_GetItemRect(header, column, &item);
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(header, WM_LBUTTONUP, 0, at);
}

void AppendRow(TFichePrincipale& window, const THeaderSortRow& row) {
    window.AppendRow({row.Address, row.Mac, row.Description});
}

std::string ReadFile(const std::filesystem::path& path) {
    // The file is read in binary mode so that line endings are kept and the comparison with the
    // expected export covers every byte.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class WinMainWindow : public testing::Test {
  protected:
    void SetUp() override {
        // The presenter is installed before the window is built, so errors raised while the window
        // is created are recorded too; TearDown destroys the window before removing it, for the
        // same reason at closing.
        Application().SetErrorPresenter(
            [this](const std::wstring& title, const std::wstring& text) {
                Shown.push_back(Utf8(title + L" | " + text));
            });
        Window = std::make_unique<TFichePrincipale>();
        Window->Show();
    }
    void TearDown() override {
        Window.reset();
        Application().SetErrorPresenter({});
    }

    // This is the local port of the window's endpoint; loopback agents send their replies here and
    // requests come from it.
    std::uint16_t EndpointPort() const { return Window->IdUDPServer->Binding()->Port(); }

    std::unique_ptr<TFichePrincipale> Window;
    // Each error box shown, as "title | text".
    std::vector<std::string> Shown;
};

// Run under the locales of ctest (FERLUNE_EXPECTED_LANGUAGE: French or English).
TEST_F(WinMainWindow, CaptionsFollowTheLocale) {
    const char* expected = std::getenv("FERLUNE_EXPECTED_LANGUAGE");
    if (expected == nullptr) {
        GTEST_SKIP() << "run by ctest under a chosen locale";
    }
    // Returning false cancels the dialog, so the export only serves to reveal the dialog's title
    // and filter and writes nothing.
    TSaveDialog shown;
    Window->ExecuteSaveDialog = [&shown](TSaveDialog& dialog) {
        shown = dialog;
        return false;
    };
    Window->ExporterenCSV1Click();
    wchar_t entry[256] = {};
    ::GetMenuStringW(Window->AdvPopupMenu1, 0, entry, static_cast<int>(std::size(entry)),
                     MF_BYPOSITION);
    const std::vector<std::wstring> captions = {
        Window->EBroadcast->LabelCaption(),
        Window->EFiltre->LabelCaption(),
        WindowText(Window->btnDetecter),
        ColumnCaption(Window->ListView1, 0),
        ColumnCaption(Window->ListView1, 1),
        ColumnCaption(Window->ListView1, 2),
        entry,
        shown.Title,
        shown.Filter,
        WindowText(Window->Handle()),
        Window->EBroadcast->Text(),
        Window->EFiltre->Text(),
    };

    // Any value other than "French" is taken to mean English.
    const bool french = std::string(expected) == "French";
    EXPECT_EQ(Window->IsFrench, french);
    const TWindowTexts& texts = french ? kFrenchWindowTexts : kEnglishWindowTexts;
    // Checking the size first keeps the indexed loop within both vectors; the captions above are
    // listed in the order of the texts table.
    ASSERT_EQ(captions.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(Utf8(captions[i]), texts[i]) << "text " << i;
    }
}

TEST_F(WinMainWindow, LayoutFollowsTheWindowWidth) {
    RECT client;
    ::GetClientRect(Window->Handle(), &client);
    // The list fills the client area below the panel: 33 + 253 = 286, and the button ends at 835 +
    // 75 = 910, one pixel short of the width.
    EXPECT_EQ(Text(client), "0,0 911x286");
    EXPECT_EQ(Text(Bounds(Window->Panel1)), "0,0 911x33");
    EXPECT_EQ(Text(Bounds(Window->ListView1)), "0,33 911x253");
    EXPECT_EQ(Text(Bounds(Window->EBroadcast->Box())), "88,6 121x21");
    EXPECT_EQ(Text(Bounds(Window->EFiltre->Box())), "312,6 169x21");
    EXPECT_EQ(Text(Bounds(Window->btnDetecter)), "835,1 75x31");
    // Adding top and bottom compares twice each centre, so a difference of at most 2 means the
    // label and its box are centred within one pixel of each other.
    for (const TAdvEdit* box : {Window->EBroadcast.get(), Window->EFiltre.get()}) {
        const RECT label = Bounds(box->Label());
        const RECT edit = Bounds(box->Box());
        EXPECT_LE(label.right, edit.left);
        EXPECT_LE(std::abs((label.top + label.bottom) - (edit.top + edit.bottom)), 2);
    }
    EXPECT_EQ(ListView_GetColumnWidth(Window->ListView1, 0), 100);
    EXPECT_EQ(ListView_GetColumnWidth(Window->ListView1, 1), 125);
    const int description = ListView_GetColumnWidth(Window->ListView1, 2);

    std::vector<HWND> tabOrder{Window->EBroadcast->Box()};
    // The walk follows the tab order until it returns to the first box; the limit of 10 ends it if
    // the cycle never closes.
    for (HWND next = ::GetNextDlgTabItem(Window->Handle(), tabOrder.back(), FALSE);
         next != tabOrder.front() && tabOrder.size() < 10;
         next = ::GetNextDlgTabItem(Window->Handle(), next, FALSE)) {
        tabOrder.push_back(next);
    }
    EXPECT_EQ(tabOrder, (std::vector<HWND>{Window->EBroadcast->Box(), Window->EFiltre->Box(),
                                           Window->btnDetecter, Window->ListView1}));

    // The frame grows by 100 pixels and keeps its height; the button moves right by those 100,
    // both edit boxes stay where they are and only the description column takes the extra width.
    RECT frame;
    ::GetWindowRect(Window->Handle(), &frame);
    // Within the width of the screen that Wine gives a program without a display.
    ::SetWindowPos(Window->Handle(), nullptr, 0, 0, frame.right - frame.left + 100,
                   frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Text(Bounds(Window->btnDetecter)), "935,1 75x31");
    EXPECT_EQ(Text(Bounds(Window->EBroadcast->Box())), "88,6 121x21");
    EXPECT_EQ(Text(Bounds(Window->EFiltre->Box())), "312,6 169x21");
    EXPECT_EQ(ListView_GetColumnWidth(Window->ListView1, 2), description + 100);
}

TEST_F(WinMainWindow, PicturesShowOnTheButtonTheMenuAndTheWindow) {
    EXPECT_NE(::SendMessageW(Window->btnDetecter, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    MENUITEMINFOW entry{};
    entry.cbSize = sizeof entry;
    entry.fMask = MIIM_BITMAP;
    ASSERT_TRUE(::GetMenuItemInfoW(Window->AdvPopupMenu1, 0, TRUE, &entry));
    BITMAP picture{};
    // GetObjectW returns the number of bytes written, so anything else means the menu entry has no
    // valid bitmap.
    ASSERT_EQ(::GetObjectW(entry.hbmpItem, sizeof picture, &picture), int(sizeof picture));
    EXPECT_EQ(picture.bmWidth, 16);
    EXPECT_EQ(picture.bmBitsPixel, 32);
    EXPECT_NE(::GetClassLongPtrW(Window->Handle(), GCLP_HICON), 0U);
    EXPECT_NE(::GetClassLongPtrW(Window->Handle(), GCLP_HICONSM), 0U);
}

TEST_F(WinMainWindow, DetectSendsTheRequestThenEmptiesTheList) {
    TLoopbackAgent agent("127.0.0.1", kAgentPort);
    Window->AppendRow({u"10.0.0.1", u"", u"earlier reply"});
    Window->EBroadcast->SetText(L"127.0.0.1");

    ::SendMessageW(Window->btnDetecter, BM_CLICK, 0, 0);
    // The list is emptied as soon as the button is clicked, before any reply arrives.
    EXPECT_EQ(ListView_GetItemCount(Window->ListView1), 0);
    const auto request = agent.Receive(kWaitMs);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Octets, kDiscoveryRequestOctets);
    // Sent from the endpoint's own socket, so that replies come back to its listener.
    EXPECT_EQ(request->SourcePort, EndpointPort());
    // A zero wait polls once, confirming that exactly one request was sent.
    EXPECT_FALSE(agent.Receive(0));

    // The reply goes to the request's source port; its row then shows the sender's address, an
    // empty MAC column and the reply's description.
    agent.SendTo(request->SourcePort, SysDescrResponse("Agent de test"));
    EXPECT_TRUE(RunMessagesUntil([&] { return ListView_GetItemCount(Window->ListView1) == 1; }));
    EXPECT_EQ(ShownRows(Window->ListView1),
              std::vector<std::u16string>{u"127.0.0.1||Agent de test"});
    EXPECT_TRUE(Shown.empty());
}

TEST_F(WinMainWindow, DetectFailureIsShownAndTheWindowGoesOn) {
    Window->AppendRow({u"10.0.0.1", u"", u"earlier reply"});

    // Only loopback exists here: the default broadcast address has no route.
    ::SendMessageW(Window->btnDetecter, BM_CLICK, 0, 0);
    // The failed send is reported through the error presenter, titled with the test program's
    // name, and the earlier row stays, so a failure leaves the list as it was.
    EXPECT_EQ(Shown, std::vector<std::string>{"winapp_tests | Erreur de socket n° 10051\r\n"
                                              "Le réseau est inaccessible."});
    EXPECT_EQ(ShownRows(Window->ListView1),
              std::vector<std::u16string>{u"10.0.0.1||earlier reply"});

    TLoopbackAgent agent("127.0.0.1", kAgentPort);
    Window->EBroadcast->SetText(L"127.0.0.1");
    ::SendMessageW(Window->btnDetecter, BM_CLICK, 0, 0);
    EXPECT_TRUE(agent.Receive(kWaitMs));
    EXPECT_EQ(ListView_GetItemCount(Window->ListView1), 0);
    // The second, successful detection empties the list and adds no error box to the first one.
    EXPECT_EQ(Shown.size(), 1U);
}

// Wine sends the datagrams of a socket bound to any loopback address from 127.0.0.1: the agents
// of the table are told apart by their descriptions here.
std::u16string FromFirstLoopbackAddress(const std::u16string& row) {
    return u"127.0.0.1" + row.substr(row.find(u'|'));
}

TEST_F(WinMainWindow, RepliesBecomeRows) {
    for (const TReplyFilterCase& c : kReplyFilterCases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a new window, so rows and the filter from the case before do not
        // carry over; the filter is set before any reply is sent.
        Window = std::make_unique<TFichePrincipale>();
        Window->EFiltre->SetText(Wide(c.Filter));
        for (const TFilterReply& reply : FilterReplies(c.Last)) {
            // Each agent is a temporary: it sends from its own loopback address and is destroyed
            // at the end of the statement.
            TLoopbackAgent(reply.Address).SendTo(EndpointPort(), reply.Datagram);
        }
        EXPECT_TRUE(RunMessagesUntil([&] {
            return ListView_GetItemCount(Window->ListView1) == static_cast<int>(c.Rows.size());
        }));
        std::vector<std::u16string> rows;
        for (const std::u16string& row : c.Rows) {
            rows.push_back(FromFirstLoopbackAddress(row));
        }
        EXPECT_EQ(ShownRows(Window->ListView1), rows);
    }
}

TEST_F(WinMainWindow, HeaderClicksSortOnce) {
    for (const THeaderSortCase& c : kHeaderSortCases) {
        SCOPED_TRACE(c.Name);
        Window = std::make_unique<TFichePrincipale>();
        for (const THeaderSortRow& row : kHeaderSortRows) {
            AppendRow(*Window, row);
        }

        // A single click sorts by that column and records it in SortColumn.
        ClickHeader(Window->ListView1, c.Column);
        EXPECT_EQ(Window->SortColumn, c.Column);
        std::vector<std::u16string> sorted(c.Sorted.begin(), c.Sorted.end());
        EXPECT_EQ(ShownAddresses(Window->ListView1), sorted);

        // A later row lands at the end until the next click, which sorts the same way again.
        AppendRow(*Window, kHeaderSortLateRow);
        sorted.push_back(kHeaderSortLateRow.Address);
        EXPECT_EQ(ShownAddresses(Window->ListView1), sorted);
        ClickHeader(Window->ListView1, c.Column);
        EXPECT_EQ(ShownAddresses(Window->ListView1),
                  std::vector<std::u16string>(c.Resorted.begin(), c.Resorted.end()));
    }
}

TEST_F(WinMainWindow, ExportWritesTheListThroughTheSaveDialog) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "ferlune-winapp-export.csv";
    // The file first holds longer contents, so an exact byte comparison afterwards shows that the
    // export replaces the file and leaves no trailing old bytes.
    std::ofstream(path, std::ios::binary) << "older and longer contents than the export";
    for (const THeaderSortRow& row : kExportRows) {
        AppendRow(*Window, row);
    }
    // Sorting before the export lets the check below confirm that exporting leaves the shown order
    // unchanged.
    ClickHeader(Window->ListView1, 0);
    const std::vector<std::u16string> shown = ShownRows(Window->ListView1);

    TSaveDialog settings;
    Window->ExecuteSaveDialog = [&](TSaveDialog& dialog) {
        settings = dialog;
        dialog.FileName = path.wstring();
        return true;
    };
    Window->ExporterenCSV1Click();
    EXPECT_EQ(Utf8(settings.Title), "Export texte de la liste");
    EXPECT_EQ(Utf8(settings.Filter),
              "Fichier CSV|*.CSV|Fichier texte |*.TXT|Tous les fichiers |*.*");
    EXPECT_EQ(Utf8(settings.DefaultExt), "csv");
    // The dialog opens with "SNMP" as its file name, and the callback then overwrites that name
    // with the test path.
    EXPECT_EQ(Utf8(settings.FileName), "SNMP");
    EXPECT_TRUE(Shown.empty());
    EXPECT_EQ(ReadFile(path), kExportedBytes);
    EXPECT_EQ(ShownRows(Window->ListView1), shown);

    // Cancelled: nothing is written.
    std::filesystem::remove(path);
    // Returning false from the dialog cancels the export, and the removed file must not come back.
    Window->ExecuteSaveDialog = [](TSaveDialog&) { return false; };
    Window->ExporterenCSV1Click();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(WinMainWindow, ExportFailureIsShown) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "nonexistent-ferlune-folder" / "liste.csv";
    Window->AppendRow({u"10.0.0.1", u"", u"one"});
    Window->ExecuteSaveDialog = [&path](TSaveDialog& dialog) {
        dialog.FileName = path.wstring();
        return true;
    };
    // Guard runs the handler and passes what it raises to the error presenter, which records it in
    // Shown.
    Application().Guard([this] { Window->ExporterenCSV1Click(); });
    // The system's text ends with a full stop already.
    EXPECT_EQ(Shown, std::vector<std::string>{"winapp_tests | Impossible de créer le fichier \"" +
                                              Utf8(path.wstring()) + "\". " +
                                              SystemErrorText(ERROR_PATH_NOT_FOUND)});
    EXPECT_EQ(ListView_GetItemCount(Window->ListView1), 1);
}

// Closing deactivates the endpoint first, and a reply whose hand-over is already queued is
// handled then, while every control still exists; then the loop ends.
TEST_F(WinMainWindow, ClosingHandlesAReplyQueuedMeanwhile) {
    std::atomic<bool> queued{false};
    // This wrapper hook records that a listener has queued a hand-over and then forwards it as
    // usual. The loop below only sleeps and pumps no messages, so the hand-over stays pending
    // until WM_CLOSE.
    SetWakeWindowThread([&queued](TThread* thread) {
        queued = true;
        Application().WakeWindowThread(thread);
    });
    TLoopbackAgent().SendTo(EndpointPort(), SysDescrResponse("R\xE9ponse tardive"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!queued && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The plain forwarding hook is restored before the assertion, so a failure cannot leave behind
    // a hook that refers to the local flag.
    SetWakeWindowThread([](TThread* thread) { Application().WakeWindowThread(thread); });
    ASSERT_TRUE(queued);

    ::SendMessageW(Window->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Window->Handle(), nullptr);
    EXPECT_EQ(Window->IdUDPServer, nullptr);
    ASSERT_EQ(Window->ListItems().Rows().size(), 1U);
    // The reply queued before the close is handled during closing: the byte 0xE9 sent in the
    // description shows as "é".
    EXPECT_EQ(Window->ListItems().Rows()[0], (TAgentRow{u"127.0.0.1", u"", u"Réponse tardive"}));
    MSG quit;
    // Closing also posts WM_QUIT, which ends the window thread's message loop.
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(WinApplicationTitle, ComesFromTheExecutableName) {
    // The cases show how the title is formed: the file name is cut at its first dot, its first
    // character is kept as it is and the rest is lowercased, accented letters included. A name
    // that starts with a dot gives an empty title.
    const struct {
        const wchar_t* Path;
        const wchar_t* Title;
    } cases[] = {
        {L"C:\\Program Files\\Ferlune\\ferlune.exe", L"ferlune"},
        {L"Z:\\opt\\FERLUNE.Bin.EXE", L"Ferlune"},
        {L"ferlune-Dev", L"ferlune-dev"},
        {L"C:\\outils\\.ferlune", L""},
        {L"C:\\outils\\ÉCRAN.exe", L"Écran"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApplicationTitle(c.Path), c.Title) << Utf8(c.Path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The list view and standard control classes are registered before any test creates a window.
    const INITCOMMONCONTROLSEX controls{sizeof controls,
                                        ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The application object is built before RUN_ALL_TESTS and lives until it returns, since the
    // fixture and the tests reach it through Application().
    TApplication application;
    return RUN_ALL_TESTS();
}
