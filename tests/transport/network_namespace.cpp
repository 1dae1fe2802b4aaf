/*
 * Gives tests a private Linux network. RunInNetworkNamespace forks a child that unshares the
 * network and mount namespaces, and Prepare makes mounts private, overlays the resolver files
 * through OverlayFile and brings up the links. The child then runs the body and sends its text
 * back over a pipe. WithResolver, called inside such a body, binds UDP port 53 on loopback and
 * forks a process that answers queries until it is killed. Setup failures and raised exceptions
 * come back as text; a failed unshare gives no result at all.
 */
#include "tests/transport/network_namespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Sent by the child when unshare fails; the parent compares the whole received text with it and
// then returns nothing instead of a string.
constexpr char kNoNamespace[] = "\x01no namespace";

constexpr std::uint16_t kDnsPort = 53;

// Returns an empty string on success, otherwise the reason of the first failing step. Making every
// mount private first keeps the bind mounts below from spreading to the namespace the child came
// from.
std::string Prepare() {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("mount private: ") + std::strerror(errno);
    }
    if (!OverlayFile("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n") ||
        !OverlayFile("/etc/nsswitch.conf", "hosts: files dns\n")) {
        return "resolver files could not be replaced";
    }
    // std::system returns nonzero when the shell or any command fails; the && chain stops at the
    // first failure.
    const int status = std::system(
        "ip link set lo up && ip link add v0 type veth peer name v1 && "
        "ip addr add 198.18.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up && "
        "ip route add default dev v0");
    if (status != 0) {
        return "ip could not set up the links";
    }
    return {};
}

// Loops over partial writes; it stops silently on an error or a zero count, so the reader may get
// a cut text.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count <= 0) {
            return;
        }
        done += static_cast<std::size_t>(count);
    }
}

// A resolver on 127.0.0.1:53 that answers every query with `rcode` and no record.
void AnswerQueries(int dns, std::uint8_t rcode) {
    std::uint8_t message[512];
    for (;;) {
        sockaddr_in client{};
        socklen_t length = sizeof client;
        const ssize_t count = ::recvfrom(dns, message, sizeof message, 0,
                                         reinterpret_cast<sockaddr*>(&client), &length);
        if (count < 12) {
            continue;
        }
        // The question ends after the name's zero label and its type and class.
        std::size_t end = 12;
        while (end < static_cast<std::size_t>(count) && message[end] != 0) {
            end += message[end] + 1u;
        }
        // Example: the name a.b is stored as 1 'a' 1 'b' 0 from offset 12, so end goes 12, 14, 16
        // and stops on the zero byte; adding 5 for that byte plus type and class gives 21.
        end += 5;
        // A question that runs past the received datagram gets no reply; a valid one is answered
        // with the header and question only, since the send stops at end.
        if (end > static_cast<std::size_t>(count)) {
            continue;
        }
        message[2] = static_cast<std::uint8_t>(0x80 | (message[2] & 0x01));  // response, RD kept
        message[3] = static_cast<std::uint8_t>(0x80 | rcode);                // RA, the answer
        for (int field = 6; field < 12; ++field) {
            message[field] = 0;  // no answer, authority or additional records
        }
        ::sendto(dns, message, end, 0, reinterpret_cast<sockaddr*>(&client), length);
    }
}

}  // namespace

bool OverlayFile(const char* path, const std::string& content) {
    char temporary[] = "/tmp/ferlune-netns-XXXXXX";
    const int fd = ::mkstemp(temporary);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    // Unlinking the temporary name afterwards leaves the mounted file in place at path.
    const bool mounted = written && ::mount(temporary, path, nullptr, MS_BIND, nullptr) == 0;
    ::unlink(temporary);
    return mounted;
}

std::string WithResolver(std::uint8_t rcode, const std::function<std::string()>& body) {
    const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDnsPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding before the fork means the port is already open when body runs, so no query finds it
    // unbound.
    if (::bind(dns, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return "resolver could not bind";
    }
    const pid_t resolver = ::fork();
    // The child only serves queries and never returns; the parent kills it with SIGKILL and reaps
    // it after body returns.
    if (resolver == 0) {
        AnswerQueries(dns, rcode);
    }
    ::close(dns);
    std::string result = body();
    ::kill(resolver, SIGKILL);
    ::waitpid(resolver, nullptr, 0);
    return result;
}

std::optional<std::string> RunInNetworkNamespace(const std::function<std::string()>& body) {
    int channel[2];
    // O_CLOEXEC keeps both ends out of the programs that std::system starts during Prepare.
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return "pipe: " + std::string(std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string result;
        if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
            result = kNoNamespace;
        } else if (std::string failure = Prepare(); !failure.empty()) {
            result = "setting up the namespace failed: " + failure;
        } else {
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("unexpected exception: ") + e.what();
            }
        }
        // _exit ends the child without running exit handlers or static destructors inherited from
        // the test program.
        WriteAll(channel[1], result);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char chunk[512];
    ssize_t count = 0;
    // The parent closed its write end above, so read returns 0 once the child's end closes at
    // _exit; otherwise this loop would never end.
    while ((count = ::read(channel[0], chunk, sizeof chunk)) > 0) {
        result.append(chunk, static_cast<std::size_t>(count));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (result == kNoNamespace) {
        return std::nullopt;
    }
    return result;
}
