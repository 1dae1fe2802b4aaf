#include <pthread.h>
#include <signal.h>

#include "scan/termination_signals.h"

namespace {

volatile sig_atomic_t gSignal = 0;

void Caught(int signal) {
    gSignal = signal;
}

}  // namespace

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = &Caught;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in select ends at once. SA_RESETHAND: the next signal takes the
    // system's own action, which ends the process.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int TerminationSignal() {
    return gSignal;
}

std::thread ThreadWithoutTerminationSignals(std::function<void()> body) {
    // A new thread starts with its parent's mask: blocked from its first instruction.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &blocked, &saved);
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return thread;
}
