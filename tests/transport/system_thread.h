#pragma once

// The system's own view of threads, for the tests' checks: independent of the code under test.

#ifdef _WIN32
#include <windows.h>
// The thread snapshot needs the declarations above.
#include <tlhelp32.h>
#else
#include <dirent.h>
#include <pthread.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <string>

// The calling thread's number as the system's tools show it.
inline unsigned SystemThreadId() {
#ifdef _WIN32
    return ::GetCurrentThreadId();
#else
    return static_cast<unsigned>(gettid());
#endif
}

// The calling thread's name as the system keeps it, in UTF-8.
inline std::string SystemThreadName() {
#ifdef _WIN32
    using TGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const FARPROC call =
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription");
    const auto getDescription =
        reinterpret_cast<TGetThreadDescription>(reinterpret_cast<void*>(call));
    PWSTR description = nullptr;
    if (getDescription == nullptr || FAILED(getDescription(::GetCurrentThread(), &description))) {
        return {};
    }
    char name[256] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, description, -1, name, sizeof name, nullptr, nullptr);
    ::LocalFree(description);
    return name;
#else
    char name[16] = {};  // Linux keeps 15 octets and the terminator
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
#endif
}

// Threads of this process: a thread that has ended is gone from here.
inline std::size_t ProcessThreadCount() {
    std::size_t count = 0;
#ifdef _WIN32
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
    }
    ::CloseHandle(snapshot);
#else
    DIR* tasks = ::opendir("/proc/self/task");
    while (const dirent* entry = ::readdir(tasks)) {
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    ::closedir(tasks);
#endif
    return count;
}
