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

#include <fstream>
#include <string>
#include <vector>

// The calling thread's number as the system's tools show it.
inline unsigned SystemThreadId() {
#ifdef _WIN32
    return ::GetCurrentThreadId();
#else
    return static_cast<unsigned>(gettid());
#endif
}

#ifdef _WIN32
// The name a thread was given, in UTF-8; empty without one, or where the system keeps none.
inline std::string ThreadDescription(HANDLE thread) {
    using TGetThreadDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const FARPROC call =
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription");
    const auto getDescription =
        reinterpret_cast<TGetThreadDescription>(reinterpret_cast<void*>(call));
    PWSTR description = nullptr;
    if (getDescription == nullptr || FAILED(getDescription(thread, &description))) {
        return {};
    }
    char name[256] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, description, -1, name, sizeof name, nullptr, nullptr);
    ::LocalFree(description);
    return name;
}
#endif

// The calling thread's name as the system keeps it, in UTF-8.
inline std::string SystemThreadName() {
#ifdef _WIN32
    return ThreadDescription(::GetCurrentThread());
#else
    char name[16] = {};  // Linux keeps 15 octets and the terminator
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
#endif
}

// The names of this process's threads as the system keeps them, in UTF-8 (an unnamed thread
// may show an empty name): a thread that has ended is gone from here.
inline std::vector<std::string> ProcessThreadNames() {
    std::vector<std::string> names;
#ifdef _WIN32
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != ::GetCurrentProcessId()) {
            continue;
        }
        const HANDLE thread =
            ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread != nullptr) {
            names.push_back(ThreadDescription(thread));
            ::CloseHandle(thread);
        }
    }
    ::CloseHandle(snapshot);
#else
    DIR* tasks = ::opendir("/proc/self/task");
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            std::string name;
            std::getline(std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm"),
                         name);
            names.push_back(name);
        }
    }
    ::closedir(tasks);
#endif
    return names;
}
