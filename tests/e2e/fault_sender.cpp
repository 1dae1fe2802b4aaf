// Sends a bounded storm of hostile or flooding SNMP datagrams to one UDP address and port.
// Run inside a namespace of the test network (ip netns exec <prefix>-nz fault_sender ...).
//
//   fault_sender ADDRESS PORT [--kind nobinding|hostile|replies] [--count N] [--seconds S]
//                [--seed N]
//
// Kinds:
//   nobinding  datagrams that can hold no variable binding, whatever a decoder makes of them:
//              empty and one-octet datagrams, real replies longer than a receive buffer of 8192
//              octets, replies with an empty binding list, replies cut before the first binding's
//              name, replies whose outer length is 0.
//   hostile    malformed datagrams whose decoding is the decoder's business: random octets,
//              replies cut anywhere, absurd or reserved lengths, nesting thousands deep, and the
//              nobinding kinds.
//   replies    well-formed replies with one binding each, description "storm <n>".
// The datagrams are spread evenly over the given seconds. A summary goes to standard output.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Octets = std::vector<std::uint8_t>;

constexpr int kMaxCount = 100000;
constexpr double kMaxSeconds = 30.0;
// The program's receive buffer; anything longer must be dropped by its transport.
constexpr std::size_t kReceiveBuffer = 8192;
constexpr std::size_t kMaxUdpPayload = 65507;
// What a reply adds around its description, with three-octet lengths.
constexpr std::size_t kReplyOverhead = 64;
constexpr int kNestingDepth = 2000;

void appendLength(Octets& out, std::size_t length) {
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
        return;
    }
    Octets digits;
    for (; length > 0; length >>= 8) {
        digits.insert(digits.begin(), static_cast<std::uint8_t>(length & 0xFF));
    }
    out.push_back(static_cast<std::uint8_t>(0x80 | digits.size()));
    out.insert(out.end(), digits.begin(), digits.end());
}

Octets item(std::uint8_t tag, const Octets& content) {
    Octets out{tag};
    appendLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

Octets concat(std::initializer_list<Octets> parts) {
    Octets out;
    for (const Octets& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Octets text(std::string_view s) {
    return Octets(s.begin(), s.end());
}

// sysDescr.0 as BER: 1.3 folds into 0x2B.
const Octets kSysDescrOid{0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00};

struct Reply {
    Octets octets;
    std::size_t nameOffset;  // where the first binding's name item begins
};

// A version 1 GetResponse for sysDescr.0, with one binding or none.
Reply response(std::string_view description, bool withBinding) {
    const Octets nameAndValue = concat({item(0x06, kSysDescrOid), item(0x04, text(description))});
    const Octets bindings = withBinding ? item(0x30, nameAndValue) : Octets{};
    const Octets pdu = item(0xA2, concat({item(0x02, {0x00}),  // request ID
                                          item(0x02, {0x00}),  // error status
                                          item(0x02, {0x00}),  // error index
                                          item(0x30, bindings)}));
    const Octets message = item(0x30, concat({item(0x02, {0x00}),  // version 1
                                              item(0x04, text("merlak")), pdu}));
    // The bindings close the message; the name follows the first binding's own header.
    const std::size_t bindingHeader = withBinding ? bindings.size() - nameAndValue.size() : 0;
    return {message, message.size() - bindings.size() + bindingHeader};
}

class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {}

    using Make = std::function<Octets()>;

    std::vector<std::pair<std::string, Make>> nobinding() {
        return {
            {"empty", [] { return Octets{}; }},
            {"one-octet", [this] { return Octets{static_cast<std::uint8_t>(random_())}; }},
            {"oversize", [this] { return oversize(); }},
            {"no-binding", [] { return response("", false).octets; }},
            {"cut-before-name", [this] { return cutBeforeName(); }},
            {"outer-length-zero", [] { return outerLengthZero(); }},
        };
    }

    std::vector<std::pair<std::string, Make>> hostile() {
        auto kinds = nobinding();
        kinds.emplace_back("random", [this] { return randomOctets(); });
        kinds.emplace_back("cut-anywhere", [this] { return cutAnywhere(); });
        kinds.emplace_back("absurd-length", [this] { return absurdLength(); });
        kinds.emplace_back("nested-definite", [] { return nestedDefinite(); });
        kinds.emplace_back("nested-indefinite", [] { return nestedIndefinite(); });
        return kinds;
    }

    std::vector<std::pair<std::string, Make>> replies() {
        return {{"reply", [this] {
                     return response("storm " + std::to_string(replyNumber_++), true).octets;
                 }}};
    }

  private:
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    // Mostly just over the buffer, now and then the largest datagram UDP carries: both must be
    // dropped whole, never cut to a buffer's worth that would still decode.
    Octets oversize() {
        const std::size_t length = below(16) == 0 ? kMaxUdpPayload - kReplyOverhead
                                                  : kReceiveBuffer + 1 + below(kReceiveBuffer);
        return response(std::string(length, 'x'), true).octets;
    }

    Octets cutBeforeName() {
        const Reply r = response("cut before the name", true);
        return Octets(r.octets.begin(),
                      r.octets.begin() + static_cast<std::ptrdiff_t>(below(r.nameOffset + 1)));
    }

    static Octets outerLengthZero() {
        Octets out = response("outer length zero", true).octets;
        const std::size_t headerLength = out[1] < 0x80 ? 2 : 2 + (out[1] & 0x7F);
        out.erase(out.begin() + 1, out.begin() + static_cast<std::ptrdiff_t>(headerLength));
        out.insert(out.begin() + 1, 0x00);
        return out;
    }

    Octets randomOctets() {
        Octets out(1 + below(1400));
        for (auto& o : out) {
            o = static_cast<std::uint8_t>(random_());
        }
        return out;
    }

    Octets cutAnywhere() {
        const Octets whole = response("cut anywhere in this description", true).octets;
        return Octets(whole.begin(),
                      whole.begin() + static_cast<std::ptrdiff_t>(below(whole.size())));
    }

    // A real reply with one length replaced by a huge, reserved or indefinite form.
    Octets absurdLength() {
        static const std::array<Octets, 6> lengths{{
            {0x84, 0xFF, 0xFF, 0xFF, 0xFF},                          // 4 294 967 295
            {0x84, 0x7F, 0xFF, 0xFF, 0xFF},                          // 2 147 483 647
            {0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 64-bit
            {0x8F, 0x01},                                            // 15 length octets announced
            {0xFF},                                                  // reserved
            {0x80},                                                  // indefinite
        }};
        Octets out = response("absurd length", true).octets;
        // Every length octet of this short reply is a single octet below 0x80; pick one.
        std::vector<std::size_t> lengthPositions;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (isLengthPosition(out, i)) {
                lengthPositions.push_back(i);
            }
        }
        const std::size_t at = lengthPositions[below(lengthPositions.size())];
        const Octets& length = lengths[below(lengths.size())];
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(at));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), length.begin(), length.end());
        return out;
    }

    // Walks the reply's items to tell whether octet i is a length octet.
    static bool isLengthPosition(const Octets& message, std::size_t wanted) {
        std::size_t i = 0;
        while (i + 1 < message.size()) {
            if (i + 1 == wanted) {
                return true;
            }
            const std::uint8_t tag = message[i];
            const std::size_t length = message[i + 1];
            const bool constructed = (tag & 0x20) != 0;
            i += 2 + (constructed ? 0 : length);
        }
        return false;
    }

    static Octets nestedDefinite() {
        Octets inner = item(0x04, text("deep"));
        for (int level = 0; level < kNestingDepth; ++level) {
            inner = item(0x30, inner);
        }
        return inner;
    }

    static Octets nestedIndefinite() {
        Octets out;
        for (int level = 0; level < 2 * kNestingDepth; ++level) {
            out.push_back(0x30);
            out.push_back(0x80);
        }
        return out;
    }

    std::mt19937 random_;
    unsigned replyNumber_ = 0;
};

struct Options {
    std::string address;
    std::uint16_t port = 0;
    std::string kind = "hostile";
    int count = 5000;
    double seconds = 2.0;
    unsigned seed = 1;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(
        stderr,
        "fault_sender: %s\nusage: fault_sender ADDRESS PORT [--kind nobinding|hostile|replies]"
        " [--count N<=%d] [--seconds S<=%g] [--seed N]\n",
        why, kMaxCount, kMaxSeconds);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    if (argc < 3) {
        usage("address and port are required");
    }
    Options o;
    o.address = argv[1];
    const long port = std::strtol(argv[2], nullptr, 10);
    if (port <= 0 || port > 65535) {
        usage("bad port");
    }
    o.port = static_cast<std::uint16_t>(port);
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--kind") {
            o.kind = value;
        } else if (flag == "--count") {
            o.count = std::atoi(value);
        } else if (flag == "--seconds") {
            o.seconds = std::atof(value);
        } else if (flag == "--seed") {
            o.seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        } else {
            usage("unknown option");
        }
    }
    if (o.count < 1 || o.count > kMaxCount || !(o.seconds >= 0.0 && o.seconds <= kMaxSeconds)) {
        usage("count or seconds out of bounds");
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    Generator generator(options.seed);
    std::vector<std::pair<std::string, Generator::Make>> kinds;
    if (options.kind == "nobinding") {
        kinds = generator.nobinding();
    } else if (options.kind == "hostile") {
        kinds = generator.hostile();
    } else if (options.kind == "replies") {
        kinds = generator.replies();
    } else {
        usage("unknown kind");
    }

    sockaddr_storage to{};
    socklen_t toLength = sizeof(sockaddr_in);
    auto& ipv4 = reinterpret_cast<sockaddr_in&>(to);
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(to);
    if (inet_pton(AF_INET, options.address.c_str(), &ipv4.sin_addr) == 1) {
        ipv4.sin_family = AF_INET;
        ipv4.sin_port = htons(options.port);
    } else if (inet_pton(AF_INET6, options.address.c_str(), &ipv6.sin6_addr) == 1) {
        ipv6.sin6_family = AF_INET6;
        ipv6.sin6_port = htons(options.port);
        toLength = sizeof ipv6;
    } else {
        usage("address is no IPv4 or IPv6 address");
    }
    const int fd = socket(to.ss_family, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::perror("fault_sender: socket");
        return 1;
    }

    std::map<std::string, int> sent;
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto spacing = std::chrono::duration<double>(options.seconds / options.count);
    for (int i = 0; i < options.count; ++i) {
        const auto& [name, make] = kinds[static_cast<std::size_t>(i) % kinds.size()];
        const Octets datagram = make();
        if (sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   toLength) < 0) {
            ++failed;
        } else {
            ++sent[name];
        }
        std::this_thread::sleep_until(
            start +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(spacing * (i + 1)));
    }
    close(fd);

    std::printf("sent %d datagrams to %s:%u, %d failed:", options.count - failed,
                options.address.c_str(), options.port, failed);
    for (const auto& [name, n] : sent) {
        std::printf(" %s=%d", name.c_str(), n);
    }
    std::printf("\n");
    return 0;
}
