#include <pthread.h>
#include <unistd.h>

#include <cstddef>

#include "transport/platform_thread.h"

namespace {

// Longest thread name that Linux keeps, in octets.
constexpr std::size_t kOsThreadNameMax = 15;

// Cut before a UTF-8 continuation octet rather than in the middle of a character.
std::string OsThreadName(const std::string& name) {
    if (name.size() <= kOsThreadNameMax) {
        return name;
    }
    std::size_t end = kOsThreadNameMax;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

}  // namespace

unsigned OsCurrentThreadId() {
    return static_cast<unsigned>(gettid());
}

bool OsIsMainThread() {
    return gettid() == getpid();
}

void OsNameCurrentThread(const std::string& name) {
    pthread_setname_np(pthread_self(), OsThreadName(name).c_str());
}
