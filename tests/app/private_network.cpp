/*
 * Puts the calling thread into a fresh network namespace and raises its loopback interface through
 * the interface-flag ioctls.
 */
#include "tests/app/private_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Failure(const char* call) {
    return std::string(call) + ": " + std::strerror(errno);
}

}  // namespace

std::string EnterPrivateNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        return Failure("unshare(CLONE_NEWNET)");
    }
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        return Failure("socket");
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string failure;
    // The flags are read first and IFF_UP is added to them, so the other flags of lo are kept.
    if (ioctl(handle, SIOCGIFFLAGS, &request) != 0) {
        failure = Failure("SIOCGIFFLAGS lo");
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (ioctl(handle, SIOCSIFFLAGS, &request) != 0) {
            failure = Failure("SIOCSIFFLAGS lo");
        }
    }
    // The socket is closed on every path after the ioctls, whichever of them failed.
    close(handle);
    return failure;
}
