#include <windows.h>

#include <atomic>
#include <csignal>

#include "scan/termination_signals.h"

namespace {

std::atomic<int> gSignal{0};

// Runs on a thread that the system starts: the scan loop sees the flag at its next turn, within
// its longest wait.
BOOL WINAPI Caught(DWORD event) {
    int none = 0;
    if (!gSignal.compare_exchange_strong(none, event == CTRL_C_EVENT ? SIGINT : SIGTERM)) {
        return FALSE;  // the second one: the system's own handler ends the process
    }
    return TRUE;
}

}  // namespace

void CatchTerminationSignals() {
    SetConsoleCtrlHandler(&Caught, TRUE);
}

int TerminationSignal() {
    return gSignal.load();
}

std::thread ThreadWithoutTerminationSignals(std::function<void()> body) {
    // The console's events come on a thread of the system's, never on the scanner's.
    return std::thread(std::move(body));
}
