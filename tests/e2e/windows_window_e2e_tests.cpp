// The Windows build's ferlune.exe under Wine, worked as a Windows user works it, in the manager's
// namespace of the test network (netlab.sh): on a virtual display (Xvfb) inside Wine's virtual
// desktop, with the keyboard and the mouse (xdotool), and read by window_probe.exe, which asks
// the window's own controls what they show. It starts in French and in English, detects by the
// keyboard, filters, sorts, opens its menu by a right click and by the Menu key, exports through
// Wine's save dialog and closes. Wine's SendARP is a stub that always fails: the rows have no
// MAC address, and the export is compared with the Linux window's with its MAC texts left out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "discovery/agent_list.h"
#include "discovery/code_page.h"
#include "discovery/text_match.h"
#include "discovery/utf8.h"
#include "tests/discovery/window_caption_table.h"
#include "tests/e2e/test_network.h"

namespace {

const char* const kWindowsWindow = FERLUNE_WINDOWS_WINDOW;
const char* const kWindowProbe = FERLUNE_WINDOW_PROBE;
const char* const kLinuxScanner = FERLUNE_SCAN;
// A prefix of its own: the Windows tests' prefix has no display at all.
const char* const kWinePrefix = FERLUNE_DESKTOP_WINEPREFIX;
const char* const kWineLocales = FERLUNE_WINE_LOCALES;

constexpr char kDesktopSize[] = "1100x500";
constexpr char kScreen[] = "1280x800x24";
constexpr auto kWait = std::chrono::seconds(60);
// More than the filter or the proposed file name hold.
constexpr std::size_t kLongestErased = 20;
// What Wine takes to move the focus after a click, before keys come.
constexpr auto kAfterClick = std::chrono::milliseconds(300);

// The program's one test network, display and Wine server, made and ended by main.
TestNetwork* lab = nullptr;
std::string display;  // ":N"

std::vector<std::string> inManager(const std::string& locale,
                                   const std::vector<std::string>& command) {
    std::vector<std::string> argv{"ip",
                                  "netns",
                                  "exec",
                                  lab->netns("mgr"),
                                  "env",
                                  std::string("WINEPREFIX=") + kWinePrefix,
                                  "WINEDEBUG=-all",
                                  std::string("LOCPATH=") + kWineLocales,
                                  "DISPLAY=" + display,
                                  "LC_ALL=" + locale};
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

bool waitUntil(const std::function<bool()>& done,
               std::chrono::steady_clock::duration wait = kWait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The rows that the list shows, as the probe writes them: address, MAC text and description
// separated by tabs, control characters written as "\r", "\n", "\t".
std::string rowLine(const std::u16string& address, const std::u16string& description) {
    std::string line = Utf16ToUtf8(address) + "\t\t";
    for (const char character : Utf16ToUtf8(description)) {
        switch (character) {
            case '\\':
                line += "\\\\";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                line += character;
        }
    }
    return line;
}

// What a row of `agent` shows on Windows: its description in the code page, U+001F as ".", and
// no MAC.
TAgentRow expectedRow(const LabHost& agent) {
    std::u16string description = CodePageToText(agent.description);
    for (char16_t& character : description) {
        if (character == 0x1F) {
            character = u'.';
        }
    }
    return {Utf8ToUtf16(agent.address), u"", description};
}

std::vector<std::string> rowLines(const std::vector<TAgentRow>& rows) {
    std::vector<std::string> result;
    for (const TAgentRow& row : rows) {
        result.push_back(rowLine(row.Address, row.Description));
    }
    return result;
}

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The export with its MAC texts left empty, as the stub leaves them on Windows.
std::string withoutMacs(const std::string& csv) {
    static const std::regex kAddressAndMac(R"re(("[0-9.]+";")[0-9A-F]{2}(-[0-9A-F]{2}){5}(";))re");
    return std::regex_replace(csv, kAddressAndMac, "$1$3");
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct Place {
    int left = 0, top = 0, width = 0, height = 0;
};

// ferlune.exe running in the manager's namespace, in `locale`, and the means to work it.
class WindowsWindow {
  public:
    explicit WindowsWindow(const std::string& locale)
        : locale_(locale),
          program_(inManager(locale, {"wine", kWindowsWindow}), "/dev/null", SIGINT) {}

    int wait() { return program_.wait(); }
    bool finished() { return program_.finished(); }

    // Runs the probe; its output, or nothing when the window is not shown.
    std::optional<std::string> probe(const char* what) const {
        std::string out;
        if (TestNetwork::run(inManager(locale_, {"wine", kWindowProbe, what}), &out) != 0) {
            return std::nullopt;
        }
        return out;
    }

    std::vector<std::string> rows() const { return lines(probe("rows").value_or("")); }

    bool waitForRows(const std::vector<std::string>& expected) const {
        return waitUntil([&] { return rows() == expected; });
    }

    // Waits for the window and learns where its controls are on the display.
    bool find() {
        if (!waitUntil([&] { return probe("texts").has_value(); })) {
            return false;
        }
        for (const std::string& line : lines(probe("places").value_or(""))) {
            std::istringstream fields(line);
            std::string name;
            Place place;
            fields >> name >> place.left >> place.top >> place.width >> place.height;
            places_[name] = place;
        }
        return places_.size() == 8;
    }

    // A click in the middle of a control (its name in the probe's places).
    void click(const std::string& control, int button = 1) const {
        const Place& place = places_.at(control);
        clickAt(place.left + place.width / 2, place.top + place.height / 2, button);
    }
    void clickListRow(int row) const {
        const Place& list = places_.at("list");
        const Place& header = places_.at("header0");
        const int rowTop = header.top + header.height + row * header.height;
        clickAt(list.left + 40, rowTop + header.height / 2, 1);
    }
    void keys(const std::vector<std::string>& keys) const {
        std::vector<std::string> args{"key", "--delay", "100"};
        args.insert(args.end(), keys.begin(), keys.end());
        xdotool(args);
    }
    void type(const std::string& text) const { xdotool({"type", "--delay", "50", text}); }
    // Empties the text box that has the focus, with keys that need no modifier, which Wine may
    // miss when it comes with the first key after a click: End, then BackSpace over any text.
    void erase() const {
        std::vector<std::string> keys{"End"};
        keys.insert(keys.end(), kLongestErased, "BackSpace");
        this->keys(keys);
    }

    bool menuShown() const { return probe("menu").value_or("") == "open\n"; }

    static void clickAt(int x, int y, int button) {
        xdotool({"mousemove", std::to_string(x), std::to_string(y)});
        xdotool({"click", std::to_string(button)});
        std::this_thread::sleep_for(kAfterClick);
    }

    static int xdotool(const std::vector<std::string>& args, std::string* out = nullptr,
                       std::string* errors = nullptr) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), args.begin(), args.end());
        return TestNetwork::run(inManager("C", command), out, errors);
    }

  private:
    std::string locale_;
    BackgroundProgram program_;
    std::map<std::string, Place> places_;
};

struct Language {
    const char* name;
    const char* locale;
    const TWindowTexts* texts;
};

const Language kLanguages[] = {
    {"French", "fr_FR.UTF-8", &kFrenchWindowTexts},
    {"English", "en_US.UTF-8", &kEnglishWindowTexts},
};

void PrintTo(const Language& language, std::ostream* out) {
    *out << language.name;
}

class WindowsWindowUnderWine : public testing::TestWithParam<Language> {};

TEST_P(WindowsWindowUnderWine, worksAsAWindowsUserSeesIt) {
    const Language& language = GetParam();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ferlune-e2e-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);

    WindowsWindow window(language.locale);
    ASSERT_TRUE(window.find()) << "the window did not show";
    const std::vector<std::string> texts = lines(window.probe("texts").value_or(""));
    ASSERT_EQ(texts.size(), 6U);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], (*language.texts)[i]);
    }

    // Detect from the keyboard: from the broadcast box, Tab to the filter box, Tab to the button,
    // Space presses it.
    std::vector<TAgentRow> everyAgent;
    for (const LabHost& agent : lab->agents(LabHost::Reach::Lan)) {
        everyAgent.push_back(expectedRow(agent));
    }
    window.click("broadcast");
    window.keys({"Tab", "Tab", "space"});
    // In the network's order of arrival.
    EXPECT_TRUE(waitUntil([&] { return sorted(window.rows()) == sorted(rowLines(everyAgent)); }))
        << testing::PrintToString(window.rows());

    // The filter keeps the agents whose description holds it, a to z in any case.
    const std::u16string filter = u"cisco";
    std::vector<std::string> filtered;
    for (const TAgentRow& row : everyAgent) {
        if (PassesFilter(filter, row.Description)) {
            filtered.push_back(rowLine(row.Address, row.Description));
        }
    }
    ASSERT_FALSE(filtered.empty());
    window.click("filter");
    window.type(Utf16ToUtf8(filter));
    window.keys({"Tab", "space"});
    EXPECT_TRUE(waitUntil([&] { return sorted(window.rows()) == sorted(filtered); }))
        << testing::PrintToString(window.rows());

    window.click("filter");
    window.erase();
    window.keys({"Tab", "space"});
    EXPECT_TRUE(waitUntil([&] { return sorted(window.rows()) == sorted(rowLines(everyAgent)); }))
        << testing::PrintToString(window.rows());

    // A click on a header sorts by its column.
    for (const int column : {TAgentList::ColDescription, TAgentList::ColAddress}) {
        TAgentList expected;
        for (const TAgentRow& row : everyAgent) {
            expected.Append(row);
        }
        expected.SortByColumn(column);
        window.click("header" + std::to_string(column));
        EXPECT_TRUE(window.waitForRows(rowLines(expected.Rows())))
            << "column " << column << ": " << testing::PrintToString(window.rows());
    }

    // The list's menu: by a right click, and by the Menu key, whose entry exports.
    window.clickListRow(0);
    window.click("list", 3);
    EXPECT_TRUE(waitUntil([&] { return window.menuShown(); }));
    window.keys({"Escape"});
    EXPECT_TRUE(waitUntil([&] { return !window.menuShown(); }));

    const std::filesystem::path exported = folder / "liste.csv";
    window.clickListRow(0);
    window.keys({"Menu"});
    ASSERT_TRUE(waitUntil([&] { return window.menuShown(); }));
    window.keys({"Down", "Return"});
    std::string dialog;
    ASSERT_TRUE(waitUntil([&] {
        return WindowsWindow::xdotool({"search", "--name", (*language.texts)[7]}, &dialog) == 0;
    })) << "no save dialog titled "
        << (*language.texts)[7];
    // Over the proposed name, in Wine's drive Z:, which is the machine's root.
    std::string windowsPath = "Z:" + exported.string();
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    window.erase();
    window.type(windowsPath);
    window.keys({"Return"});
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(exported); }));

    // The Linux window's export in the same network and language is the Linux scanner's CSV
    // (e2e_tests shows it), in the address order of the list.
    std::string onLinux;
    ASSERT_EQ(
        TestNetwork::run(inManager(language.locale, {kLinuxScanner, "--format", "csv"}), &onLinux),
        0);
    EXPECT_TRUE(waitUntil([&] { return readFile(exported) == withoutMacs(onLinux); }))
        << readFile(exported);

    // Closing ends the program within the listener's one-second wait. Alt+F4 again when a first
    // one went by unseen: a window that is closing takes no second close.
    EXPECT_TRUE(waitUntil([&] {
        window.keys({"alt+F4"});
        return waitUntil([&] { return window.finished(); }, std::chrono::seconds(5));
    }));
    EXPECT_EQ(window.wait(), 0);
    std::filesystem::remove_all(folder);
}

std::string languageName(const testing::TestParamInfo<Language>& test) {
    return test.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lab, WindowsWindowUnderWine, testing::ValuesIn(kLanguages), languageName);

// A display of its own in the manager's namespace, ended by its process id.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        // A display number that no other display of the machine holds.
        for (int number = 100 + getpid() % 400;; ++number) {
            if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
                !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
                display = ":" + std::to_string(number);
                break;
            }
        }
        server_ = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"ip", "netns", "exec", lab->netns("mgr"), "Xvfb", display,
                                     "-screen", "0", kScreen, "-nolisten", "tcp"},
            "/dev/null");
        std::string quiet;
        if (!waitUntil([&] {
                return WindowsWindow::xdotool({"getmouselocation"}, &quiet, &quiet) == 0;
            })) {
            throw std::runtime_error("Xvfb did not start on " + display);
        }
    }

  private:
    std::unique_ptr<BackgroundProgram> server_;
};

// Wine's servers, in the manager's namespace, each ended by its process id with SIGINT, on which
// it ends every program it serves before itself. The prefix runs every program in a virtual
// desktop of kDesktopSize.
class WineDesktop {
  public:
    WineDesktop() {
        // A new prefix is made before any server starts, which needs its folder.
        if (!std::filesystem::exists(std::string(kWinePrefix) + "/system.reg")) {
            TestNetwork::run(
                inManager("C", {"sh", "-c", "wineboot --init >/dev/null 2>&1; wineserver --wait"}));
        }
        // Wine's desktop takes its kind and size when the first program starts it, and that
        // may be the program that sets them: they are set under a server of their own, which
        // ends with that desktop.
        startServer();
        wine(
            "reg add 'HKCU\\Software\\Wine\\Explorer' /v Desktop /d Default /f && "
            "wine reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default /d " +
            std::string(kDesktopSize) + " /f");
        // The run's server.
        startServer();
        wine("reg query 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default | grep -q " +
             std::string(kDesktopSize));
    }

  private:
    void startServer() {
        server_.reset();
        server_ = std::make_unique<BackgroundProgram>(
            inManager("C", {"wineserver", "--foreground", "--persistent=60"}), "/dev/null", SIGINT);
        if (!wineServerListens(*server_)) {
            throw std::runtime_error(
                "Wine's server did not start in the manager's namespace: is "
                "another server using " +
                std::string(kWinePrefix) + "?");
        }
    }

    // Runs a shell command line that starts with a Wine program, under the server just started,
    // which stops at once when another server holds the prefix.
    void wine(const std::string& commandLine) const {
        const int status = TestNetwork::run(inManager(
            "C", {"sh", "-c", "{ wine " + commandLine + "; } </dev/null >/dev/null 2>&1"}));
        if (status != 0 || server_->finished()) {
            throw std::runtime_error("Wine did not start in the manager's namespace (" +
                                     std::to_string(status) + "): is another server using " +
                                     kWinePrefix + "?");
        }
    }

    std::unique_ptr<BackgroundProgram> server_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (const char* path : {kWindowsWindow, kWindowProbe}) {
        if (access(path, F_OK) != 0) {
            std::fprintf(stderr, "SKIP: %s is missing: build the windows preset first\n", path);
            return kSkipExitCode;
        }
    }
    const std::unique_ptr<TestNetwork> network = labOrSkip();
    lab = network.get();
    std::unique_ptr<VirtualDisplay> screen;
    std::unique_ptr<WineDesktop> wine;
    try {
        screen = std::make_unique<VirtualDisplay>();
        wine = std::make_unique<WineDesktop>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return RUN_ALL_TESTS();
}
