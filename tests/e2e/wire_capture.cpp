/*
 * Runs tcpdump inside a network namespace, writing a pcap file into a fresh temporary folder. The
 * constructor returns only once tcpdump's log says it is listening, so traffic sent afterwards can
 * be captured. frames() waits, calls stop on the program, then splits the file into raw Ethernet
 * frames, which udpDestination can read for their IPv4 destination and UDP port. The destructor
 * removes the folder.
 */
#include "tests/e2e/wire_capture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace {

constexpr const char* kTcpdump = "/usr/bin/tcpdump";
constexpr std::chrono::seconds kStartTimeout{5};
constexpr std::chrono::milliseconds kPoll{10};
// The pcap file opens with a 24-byte header, and each record has a 16-byte header whose captured
// length sits at offset 8, read as little-endian.
constexpr std::size_t kPcapHeader = 24;
constexpr std::size_t kRecordHeader = 16;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t little32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

}  // namespace

UdpDestination udpDestination(const Frame& frame) {
    constexpr std::size_t kEthernet = 14, kIpDestination = 16, kIp = 20, kUdpDestination = 2;
    // Needs 14 + 20 + 2 + 2 = 38 bytes, because the destination port occupies offsets 36 and 37.
    if (frame.size() < kEthernet + kIp + kUdpDestination + 2) {
        return {};
    }
    UdpDestination destination;
    for (std::size_t i = 0; i < 4; ++i) {
        destination.address = destination.address << 8 | frame[kEthernet + kIpDestination + i];
    }
    const std::size_t port = kEthernet + kIp + kUdpDestination;
    destination.port = frame[port] << 8 | frame[port + 1];
    return destination;
}

WireCapture::WireCapture(const std::string& netns, const std::string& filter, int count) {
    char folder[] = "/tmp/ferlune-capture-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        throw std::runtime_error("cannot make a folder for the capture");
    }
    folder_ = folder;
    // -U writes each frame at once; -Z root keeps the right to write the file in our folder.
    tcpdump_ = std::make_unique<BackgroundProgram>(
        std::vector<std::string>{"ip", "netns", "exec", netns, kTcpdump, "-i", "eth0", "-n", "-U",
                                 "-Z", "root", "-c", std::to_string(count), "-w",
                                 folder_ + "/frames.pcap", filter},
        folder_ + "/tcpdump.log");
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Polls every 10 ms and throws with the log's text if tcpdump exits or 5 seconds pass first.
    while (readFile(folder_ + "/tcpdump.log").find("listening on") == std::string::npos) {
        if (tcpdump_->finished() || std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("tcpdump did not start: " +
                                     readFile(folder_ + "/tcpdump.log"));
        }
        std::this_thread::sleep_for(kPoll);
    }
}

WireCapture::~WireCapture() {
    // The program object goes before its folder is removed, and removal errors are ignored.
    tcpdump_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool WireCapture::available() {
    return access(kTcpdump, X_OK) == 0;
}

std::vector<Frame> WireCapture::frames(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Returns early when tcpdump has finished, for example after its count of frames.
    while (!tcpdump_->finished() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPoll);
    }
    tcpdump_->stop();
    const std::string file = readFile(folder_ + "/frames.pcap");
    std::vector<Frame> frames;
    // A record cut short ends the list. A 100-byte file (24 + 16 + 60) yields one 60-byte frame.
    for (std::size_t at = kPcapHeader; at + kRecordHeader <= file.size();) {
        const std::size_t length = little32(file, at + 8);  // captured length
        at += kRecordHeader;
        if (at + length > file.size()) {
            break;
        }
        frames.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                            file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}
