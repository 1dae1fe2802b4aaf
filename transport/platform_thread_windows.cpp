#include <windows.h>

#include "transport/platform_thread.h"
#include "transport/wide_text_windows.h"

namespace {

// Windows has no call that names the main thread: its identity is taken while the program's
// statics are set up, which runs on the main thread before any other thread exists.
const DWORD GMainThreadId = ::GetCurrentThreadId();

using TSetThreadDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);

// Windows 10 (1607) and later name threads; older systems lack the call and keep no name.
TSetThreadDescription SetThreadDescriptionCall() {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const FARPROC call =
        kernel != nullptr ? ::GetProcAddress(kernel, "SetThreadDescription") : nullptr;
    return reinterpret_cast<TSetThreadDescription>(reinterpret_cast<void*>(call));
}

}  // namespace

unsigned OsCurrentThreadId() {
    return ::GetCurrentThreadId();
}

bool OsIsMainThread() {
    return ::GetCurrentThreadId() == GMainThreadId;
}

void OsNameCurrentThread(const std::string& name) {
    static const TSetThreadDescription setDescription = SetThreadDescriptionCall();
    if (setDescription != nullptr) {
        setDescription(::GetCurrentThread(), Utf8ToWide(name).c_str());
    }
}
