// The application's per-user settings file as the end-to-end tests read it.
#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

inline constexpr const char* kSettingsKey = "アプリケーション ウィザードで生成されたローカル アプリケーション";

// The settings file beneath a configuration home (XDG_CONFIG_HOME).
inline std::filesystem::path SettingsFile(const std::string& configHome) {
    return std::filesystem::path(configHome) / kSettingsKey / "Kestrova.ini";
}

// The File<n>= values of the settings file, in order of n.
inline std::vector<std::string> RecentEntries(const std::filesystem::path& settings) {
    std::vector<std::string> entries;
    const std::string text = ReadText(settings);
    for (int i = 1; i <= 9; ++i) {
        const std::string key = "File" + std::to_string(i) + "=";
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(key, 0) == 0) entries.push_back(line.substr(key.size()));
        }
    }
    return entries;
}

}  // namespace e2e
