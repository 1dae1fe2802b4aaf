#pragma once

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

// The environment of a benchmark's child copy of itself: this process's own, on the offscreen
// platform, with `variable`=`kind` telling the child which part to play.
class TChildEnvironment {
  public:
    TChildEnvironment(const char* variable, const std::string& kind) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) {
                FVariables.emplace_back(*entry);
            }
        }
        FVariables.push_back(std::string(variable) + "=" + kind);
        FVariables.emplace_back("QT_QPA_PLATFORM=offscreen");
        for (std::string& entry : FVariables) {
            FPointers.push_back(entry.data());
        }
        FPointers.push_back(nullptr);
    }

    // For posix_spawn; valid while this object lives.
    char** Envp() { return FPointers.data(); }

  private:
    std::vector<std::string> FVariables;
    std::vector<char*> FPointers;
};
