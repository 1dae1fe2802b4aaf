// The real window in the manager's namespace of a private network of real SNMP agents, driven
// through its widgets: what goes on the wire, what gets listed, filtered, sorted and exported, and
// how it holds up against hostile traffic, a link going down and a close during a flood.
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/application.h"
#include "app/main_window.h"
#include "app/result_model.h"
#include "app/save_dialog.h"
#include "app/widgets/adv_edit.h"
#include "app/widgets/adv_glow_button.h"
#include "tests/e2e/test_network.h"
#include "tests/e2e/wire_capture.h"
#include "tests/snmp/discovery_request_octets.h"

using namespace std::chrono_literals;

namespace {

// Agents on the manager's link answer within a few milliseconds; these bound every wait.
constexpr int kReplyTimeoutMs = 5000;
// After the expected rows are in, how long to keep watching for rows that must not come.
constexpr int kSettleMs = 300;
// The MAC lookup waits this long for an agent that does not answer ARP, plus margin.
constexpr int kFailedLookupMs = 3000;
constexpr int kCheckIntervalMs = 5;
// Several thousand faults, paced so that the program keeps up and the kernel drops none of the
// real replies that arrive amid them.
constexpr int kStormDatagrams = 5000;
constexpr const char* kStormSeconds = "3";
constexpr int kStormLeadMs = 300;
constexpr int kStormTimeoutMs = 10000;

const QString kLimitedBroadcast = QStringLiteral("255.255.255.255");

// The text a row shows for a description: the lab's descriptions hold no octet in 0x80-0x9F, so
// Windows-1252 reads them as Latin-1; U+001F shows as ".".
QString shownDescription(const std::string& octets) {
    return QString::fromLatin1(octets.data(), static_cast<qsizetype>(octets.size()))
        .replace(QChar(0x1F), QChar('.'));
}

// "02:00:00:00:00:01" as the list shows it: "02-00-00-00-00-01".
QString shownMac(const std::string& kernelMac) {
    return QString::fromStdString(kernelMac).toUpper().replace(':', '-');
}

TResultRow expectedRow(const LabHost& agent, bool withMac = true) {
    return {QString::fromStdString(agent.address), withMac ? shownMac(agent.mac) : QString(),
            shownDescription(agent.description)};
}

// One readable line per row, in the list's order, so that a failed comparison shows it all.
QStringList lines(const std::vector<TResultRow>& rows) {
    QStringList lines;
    for (const TResultRow& r : rows) {
        QString description = r.Description;
        description.replace("\r", "\\r").replace("\n", "\\n");
        lines << r.Address + " | " + r.Mac + " | " + description;
    }
    return lines;
}

// The same, sorted: for rows whose arrival order is the network's.
QStringList dump(const std::vector<TResultRow>& rows) {
    QStringList sorted = lines(rows);
    sorted.sort();
    return sorted;
}

// Runs the window thread's event loop, as the program's own loop does, until `done` holds or
// `timeoutMs` has passed. QTest::qWait would sleep between its rounds of events and slow the
// hand-over of every datagram down to the pace of those sleeps.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(kCheckIntervalMs);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void runEventLoop(int ms) {
    waitUntil([] { return false; }, ms);
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
  public:
    explicit EndToEndTest(TestNetwork& lab) : lab_(lab) {}

  private slots:
    void init();
    void cleanup();

    void request_isOneDatagramOfFortyOctets_data();
    void request_isOneDatagramOfFortyOctets();
    void limitedBroadcast_listsEveryAnsweringAgent();
    void subnetBroadcast_listsNoAgentOfThisKind();
    void filter_keepsOutNonMatchingReplies_data();
    void filter_keepsOutNonMatchingReplies();
    void unicastAddress_listsThatAgentOnly();
    void routedAgent_isListedWithoutMac();
    void macs_comeFromOwnResolution_afterNeighbourFlush();
    void sortAndExport_onRealRows_data();
    void sortAndExport_onRealRows();
    void noBindingStorm_addsNoRow();
    void hostileStorm_keepsRealAgentsListed();
    void linkDown_midDetection();
    void close_duringReplyFlood();

  private:
    void detect(const QString& address);
    const std::vector<TResultRow>& rows() const { return window_->ListItems->Rows(); }
    std::vector<TResultRow> expectedLanRows() const;
    bool waitForRows(std::size_t count, int timeoutMs = kReplyTimeoutMs);
    std::unique_ptr<BackgroundProgram> startFaults(const char* kind, int count,
                                                   const char* seconds);
    void flushNeighbours();
    // Clicks detect while the noise host sends a storm of `kind` to the program's socket.
    void detectDuringStorm(const char* kind);

    TestNetwork& lab_;
    std::unique_ptr<TFichePrincipale> window_;
    QStringList errors_;
    long stormDrops_ = 0;
};

void EndToEndTest::init() {
    errors_.clear();
    Application().SetErrorPresenter(
        [this](const QString& title, const QString& text) { errors_ << title + ": " + text; });
    // Every test starts from an empty neighbour table: a MAC in a row must come from the
    // program's own resolution.
    flushNeighbours();
    window_ = std::make_unique<TFichePrincipale>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void EndToEndTest::cleanup() {
    window_.reset();
    Application().SetErrorPresenter({});
    for (const LabHost& agent : lab_.agents(LabHost::Reach::Lan)) {
        TestNetwork::run({"ip", "-n", lab_.netns("sw"), "link", "set", agent.name, "up"});
    }
    QVERIFY2(errors_.isEmpty(), qPrintable(errors_.join('\n')));
}

void EndToEndTest::detect(const QString& address) {
    window_->EBroadcast->setText(address);
    QTest::mouseClick(window_->btnDetecter, Qt::LeftButton);
}

std::vector<TResultRow> EndToEndTest::expectedLanRows() const {
    std::vector<TResultRow> expected;
    for (const LabHost& agent : lab_.agents(LabHost::Reach::Lan)) {
        expected.push_back(expectedRow(agent));
    }
    return expected;
}

bool EndToEndTest::waitForRows(std::size_t count, int timeoutMs) {
    const bool reached = waitUntil([&] { return rows().size() >= count; }, timeoutMs);
    runEventLoop(kSettleMs);
    return reached;
}

std::unique_ptr<BackgroundProgram> EndToEndTest::startFaults(const char* kind, int count,
                                                             const char* seconds) {
    const std::vector<int> ports = boundUdpPortsOfThisProcess();
    if (ports.empty()) {
        return nullptr;
    }
    return std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"ip", "netns", "exec", lab_.netns("nz"), FERLUNE_FAULT_SENDER,
                                 lab_.host("mgr").address, std::to_string(ports.front()), "--kind",
                                 kind, "--count", std::to_string(count), "--seconds", seconds});
}

void EndToEndTest::flushNeighbours() {
    TestNetwork::run({"ip", "-n", lab_.netns("mgr"), "neigh", "flush", "all"});
}

void EndToEndTest::request_isOneDatagramOfFortyOctets_data() {
    QTest::addColumn<QString>("broadcastBox");
    QTest::addColumn<QString>("capturedOn");
    QTest::addColumn<QByteArray>("ethernetDestination");
    QTest::addColumn<QByteArray>("ipDestination");
    QTest::newRow("limited broadcast")
        << kLimitedBroadcast << "a1" << QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF", 6)
        << QByteArray("\xFF\xFF\xFF\xFF", 4);
    QTest::newRow("subnet broadcast")
        << "198.18.0.255"
        << "a4" << QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF", 6) << QByteArray("\xC6\x12\x00\xFF", 4);
    QTest::newRow("one agent") << "198.18.0.13"
                               << "a3" << QByteArray("\x02\x00\x00\x00\x00\x03", 6)
                               << QByteArray("\xC6\x12\x00\x0D", 4);
}

void EndToEndTest::request_isOneDatagramOfFortyOctets() {
    QFETCH(QString, broadcastBox);
    QFETCH(QString, capturedOn);
    QFETCH(QByteArray, ethernetDestination);
    QFETCH(QByteArray, ipDestination);
    if (!WireCapture::available()) {
        QSKIP("tcpdump is not installed (Debian package tcpdump)");
    }
    constexpr std::size_t kEthernet = 14, kIp = 20, kUdp = 8;

    // Two frames asked for, so that a second request would be seen.
    WireCapture capture(lab_.netns(capturedOn.toStdString()), "udp dst port 161", 2);
    detect(broadcastBox);
    const std::vector<Frame> frames = capture.frames(1s);

    QCOMPARE(frames.size(), std::size_t{1});
    const Frame& f = frames.front();
    QCOMPARE(f.size(), kEthernet + kIp + kUdp + kDiscoveryRequestOctets.size());
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.data()), 6), ethernetDestination);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.data()) + 6, 6),
             QByteArray("\x02\x00\x00\x00\x00\xF0", 6));  // from the manager
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.data()) + kEthernet + 12, 4),
             QByteArray("\xC6\x12\x00\x02", 4));  // 198.18.0.2
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.data()) + kEthernet + 16, 4),
             ipDestination);
    const std::uint8_t* udp = f.data() + kEthernet + kIp;
    QCOMPARE(udp[2] << 8 | udp[3], 161);
    const int sourcePort = udp[0] << 8 | udp[1];
    const std::vector<int> ports = boundUdpPortsOfThisProcess();
    QVERIFY2(std::find(ports.begin(), ports.end(), sourcePort) != ports.end(),
             "the request leaves from the endpoint's own socket, where replies come back");
    QCOMPARE(Frame(udp + kUdp, f.data() + f.size()),
             Frame(kDiscoveryRequestOctets.begin(), kDiscoveryRequestOctets.end()));
}

void EndToEndTest::limitedBroadcast_listsEveryAnsweringAgent() {
    detect(kLimitedBroadcast);
    // Every agent with the community on the manager's link; neither the one with another
    // community, the SNMPv3-only one, those behind the router nor those on the manager's second
    // link.
    QVERIFY(waitForRows(expectedLanRows().size()));
    QCOMPARE(dump(rows()), dump(expectedLanRows()));
}

void EndToEndTest::subnetBroadcast_listsNoAgentOfThisKind() {
    // The request reaches every agent (see the capture above), but these agents answer from the
    // broadcast address they were asked on, and their kernel refuses to send from it: nothing
    // comes back, and nothing is shown as an error either.
    detect("198.18.0.255");
    QVERIFY(!waitForRows(1, 1500));
    QVERIFY(rows().empty());
}

void EndToEndTest::filter_keepsOutNonMatchingReplies_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("listed");
    QStringList all;
    for (const LabHost& agent : lab_.agents(LabHost::Reach::Lan)) {
        all << QString::fromStdString(agent.name);
    }
    QTest::newRow("empty") << "" << all;
    QTest::newRow("spaces and a tab only") << "  \t " << all;
    QTest::newRow("other case, at the start") << "cisco" << QStringList{"a5"};
    QTest::newRow("in the middle, spaces around") << "  ios " << QStringList{"a5"};
    QTest::newRow("space inside takes part") << "du caf" << QStringList{"a3"};
    QTest::newRow("accented letter, same case") << "CAFé" << QStringList{"a3"};
    QTest::newRow("accented letter is not folded") << "CAFÉ" << QStringList{};
    QTest::newRow("the dot that replaced 0x1F") << "r.s" << QStringList{"a4"};
    QTest::newRow("quote and semicolon") << "\"nord\";" << QStringList{"a2"};
    QTest::newRow("across the line break") << "1\r\nlinux" << QStringList{"a1"};
    QTest::newRow("nothing matches") << "absent" << QStringList{};
}

void EndToEndTest::filter_keepsOutNonMatchingReplies() {
    QFETCH(QString, filter);
    QFETCH(QStringList, listed);
    std::vector<TResultRow> expected;
    for (const QString& name : listed) {
        expected.push_back(expectedRow(lab_.host(name.toStdString())));
    }
    window_->EFiltre->setText(filter);
    detect(kLimitedBroadcast);
    waitForRows(expected.size());
    QCOMPARE(dump(rows()), dump(expected));
}

void EndToEndTest::unicastAddress_listsThatAgentOnly() {
    detect("198.18.0.12");
    QVERIFY(waitForRows(1));
    QCOMPARE(dump(rows()), dump({expectedRow(lab_.host("a2"))}));
}

void EndToEndTest::routedAgent_isListedWithoutMac() {
    detect("198.18.1.11");
    QVERIFY(waitForRows(1));
    // Not on a directly attached link: no MAC, not even the router's.
    QCOMPARE(dump(rows()), dump({expectedRow(lab_.host("r1"), false)}));
}

void EndToEndTest::macs_comeFromOwnResolution_afterNeighbourFlush() {
    // After a first detection every agent knows the manager and will not ask for it again, so
    // the manager's table learns nothing by itself once flushed.
    detect(kLimitedBroadcast);
    QVERIFY(waitForRows(expectedLanRows().size()));
    flushNeighbours();
    for (const LabHost& agent : lab_.agents(LabHost::Reach::Lan)) {
        std::string entry;
        TestNetwork::run({"ip", "-n", lab_.netns("mgr"), "neigh", "show", agent.address}, &entry);
        QVERIFY2(entry.empty(), entry.c_str());
    }

    detect(kLimitedBroadcast);
    QVERIFY(waitForRows(expectedLanRows().size()));
    QCOMPARE(dump(rows()), dump(expectedLanRows()));
}

void EndToEndTest::sortAndExport_onRealRows_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("address") << 0 << QStringList{"a1", "a2", "a3", "a4", "a5", "a7"};
    // 00-00-0C-... before the lab's own 02-00-00-...
    QTest::newRow("MAC") << 1 << QStringList{"a7", "a1", "a2", "a3", "a4", "a5"};
    // Cisco, Commutateur, Ferlune, Imprimante, Onduleur, Switch.
    QTest::newRow("description") << 2 << QStringList{"a5", "a7", "a1", "a3", "a4", "a2"};
}

void EndToEndTest::sortAndExport_onRealRows() {
    QFETCH(int, column);
    QFETCH(QStringList, order);
    detect(kLimitedBroadcast);
    QVERIFY(waitForRows(expectedLanRows().size()));

    QHeaderView* header = window_->ListView1->header();
    const QPoint onCaption(
        header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCaption);
    std::vector<TResultRow> sorted;
    for (const QString& name : order) {
        sorted.push_back(expectedRow(lab_.host(name.toStdString())));
    }
    QCOMPARE(lines(rows()), lines(sorted));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("agents.csv");
    window_->ExecuteSaveDialog = [&](TSaveDialog& dialog) {
        dialog.FileName = path;
        return true;
    };
    window_->ExporterenCSV1->trigger();

    // A description that holds a separator, a quote or a line break is quoted, quotes doubled,
    // so that a reader keeps each agent on one record.
    const auto field = [](const QString& text) {
        if (!text.contains(';') && !text.contains('"') && !text.contains('\r') &&
            !text.contains('\n')) {
            return text;
        }
        return '"' + QString(text).replace("\"", "\"\"") + '"';
    };
    const TResultModel& model = *window_->ListItems;
    QString expected = "\"" + model.ColumnCaption(0) + "\";\"" + model.ColumnCaption(1) + "\";" +
                       field(model.ColumnCaption(2)) + "\r\n";
    for (const TResultRow& r : sorted) {
        expected += "\"" + r.Address + "\";\"" + r.Mac + "\";" + field(r.Description) + "\r\n";
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    QCOMPARE(exported, expected.toLatin1());

    // The headless scanner, run beside the window in the same namespace and language, writes
    // these very bytes for rows in address order.
    if (column == 0) {
        std::string scanned;
        QCOMPARE(TestNetwork::run({FERLUNE_SCAN, "--format", "csv"}, &scanned), 0);
        QCOMPARE(QByteArray::fromStdString(scanned), exported);
    }
}

void EndToEndTest::detectDuringStorm(const char* kind) {
    const long dropsBefore = udpDropsOfThisProcess();
    auto storm = startFaults(kind, kStormDatagrams, kStormSeconds);
    QVERIFY(storm);
    runEventLoop(kStormLeadMs);
    detect(kLimitedBroadcast);
    QVERIFY(waitUntil([&] { return storm->finished(); }, kStormTimeoutMs));
    QCOMPARE(storm->wait(), 0);
    runEventLoop(kSettleMs);
    stormDrops_ = udpDropsOfThisProcess() - dropsBefore;
}

void EndToEndTest::noBindingStorm_addsNoRow() {
    detectDuringStorm("nobinding");
    // Should the program fall behind the storm, the kernel drops datagrams, real replies among
    // them: the count tells that case from a reply that was received and lost.
    QVERIFY2(rows().size() >= expectedLanRows().size() || stormDrops_ == 0,
             qPrintable(QString("the kernel dropped %1 datagrams").arg(stormDrops_)));
    QCOMPARE(dump(rows()), dump(expectedLanRows()));
}

void EndToEndTest::hostileStorm_keepsRealAgentsListed() {
    detectDuringStorm("hostile");
    // Whatever the malformed datagrams decode to, they come from the noise host only, and every
    // real agent is listed as itself.
    std::vector<TResultRow> real;
    for (const TResultRow& r : rows()) {
        if (r.Address != QString::fromStdString(lab_.host("nz").address)) {
            real.push_back(r);
        }
    }
    QVERIFY2(real.size() >= expectedLanRows().size() || stormDrops_ == 0,
             qPrintable(QString("the kernel dropped %1 datagrams").arg(stormDrops_)));
    QCOMPARE(dump(real), dump(expectedLanRows()));

    // And the window goes on working.
    detect(kLimitedBroadcast);
    QVERIFY(waitForRows(expectedLanRows().size()));
    QCOMPARE(dump(rows()), dump(expectedLanRows()));
}

void EndToEndTest::linkDown_midDetection() {
    const LabHost& gone = lab_.host("a3");
    detect(kLimitedBroadcast);
    // The agent has answered or is about to; its link goes before the manager resolves its MAC.
    TestNetwork::run({"ip", "-n", lab_.netns("sw"), "link", "set", gone.name, "down"});
    std::vector<TResultRow> others;
    for (const LabHost& agent : lab_.agents(LabHost::Reach::Lan)) {
        if (agent.name != gone.name) {
            others.push_back(expectedRow(agent));
        }
    }
    waitUntil([&] { return rows().size() >= others.size() + 1; }, kFailedLookupMs);
    runEventLoop(kSettleMs);

    std::vector<TResultRow> listed;
    for (const TResultRow& r : rows()) {
        if (r.Address == QString::fromStdString(gone.address)) {
            qInfo("the agent whose link went down is listed, %s",
                  r.Mac.isEmpty() ? "without a MAC" : "with its MAC");
            // Its reply may have come in time: then with its description, and a MAC only when
            // the lookup still reached it.
            QCOMPARE(r.Description, shownDescription(gone.description));
            QVERIFY2(r.Mac.isEmpty() || r.Mac == shownMac(gone.mac), qPrintable(r.Mac));
        } else {
            listed.push_back(r);
        }
    }
    QCOMPARE(dump(listed), dump(others));

    // Back up, the agent is found again, MAC included. The kernel brings a link into service a
    // moment after it is set up, and drops what would cross it before: wait for both ends.
    TestNetwork::run({"ip", "-n", lab_.netns("sw"), "link", "set", gone.name, "up"});
    QVERIFY(waitUntil(
        [&] {
            std::string port, agent;
            TestNetwork::run({"bridge", "-n", lab_.netns("sw"), "link", "show", "dev", gone.name},
                             &port);
            TestNetwork::run({"ip", "-n", gone.netns, "-o", "link", "show", "up"}, &agent);
            return port.find("state forwarding") != std::string::npos &&
                   agent.find("state UP") != std::string::npos;
        },
        kReplyTimeoutMs));
    detect(kLimitedBroadcast);
    QVERIFY(waitForRows(expectedLanRows().size(), kFailedLookupMs + kReplyTimeoutMs));
    QCOMPARE(dump(rows()), dump(expectedLanRows()));
}

void EndToEndTest::close_duringReplyFlood() {
    auto flood = startFaults("replies", 20000, "2");
    QVERIFY(flood);
    QVERIFY(waitUntil([&] { return rows().size() >= 100; }, kReplyTimeoutMs));

    // Closing deactivates the endpoint while hand-overs are queued; none may meet a control that
    // is already gone.
    QElapsedTimer closing;
    closing.start();
    window_->close();
    window_.reset();
    qInfo("window closed and destroyed in %lld ms during the flood", closing.elapsed());
    flood->stop();

    // A new window in the same process works as the first one did.
    window_ = std::make_unique<TFichePrincipale>();
    detect(kLimitedBroadcast);
    QVERIFY(waitForRows(expectedLanRows().size()));
    QCOMPARE(dump(rows()), dump(expectedLanRows()));
}

int main(int argc, char** argv) {
    const std::unique_ptr<TestNetwork> lab = labOrSkip();
    // Before the first socket and the first thread: everything of the program under test, its
    // listener threads included, lives in the manager's namespace.
    TestNetwork::enter(lab->netns("mgr"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    EndToEndTest test(*lab);
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_tests.moc"
