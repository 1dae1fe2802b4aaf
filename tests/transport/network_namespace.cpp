#include "tests/transport/network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

constexpr char kNoNamespace[] = "\x01no namespace";

// Replaces `path` inside the mount namespace by a file holding `content`.
bool OverlayFile(const char* path, const std::string& content) {
    char temporary[] = "/tmp/ferlune-netns-XXXXXX";
    const int fd = ::mkstemp(temporary);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    const bool mounted = written && ::mount(temporary, path, nullptr, MS_BIND, nullptr) == 0;
    ::unlink(temporary);
    return mounted;
}

std::string Prepare() {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("mount private: ") + std::strerror(errno);
    }
    if (!OverlayFile("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n") ||
        !OverlayFile("/etc/nsswitch.conf", "hosts: files dns\n")) {
        return "resolver files could not be replaced";
    }
    const int status = std::system(
        "ip link set lo up && ip link add v0 type veth peer name v1 && "
        "ip addr add 198.18.0.1/24 dev v0 && ip link set v0 up && ip link set v1 up && "
        "ip route add default dev v0");
    if (status != 0) {
        return "ip could not set up the links";
    }
    return {};
}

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

}  // namespace

std::optional<std::string> RunInNetworkNamespace(const std::function<std::string()>& body) {
    int channel[2];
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
        WriteAll(channel[1], result);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char chunk[512];
    ssize_t count = 0;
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
