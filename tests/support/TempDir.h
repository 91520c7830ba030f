// A fresh folder of the test's own under the temporary directory. Tests run
// in parallel (the same binary on X11 and on each Wayland scale at once), so
// no test may use a fixed name there.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

namespace detail {

// Folders made by this process, gone when it exits: a suite run hundreds of
// times a day must not leave its folders behind, where they slow down every
// listing of the temporary directory (a file dialog's completion among them).
struct MadeFolders {
    std::mutex mutex;
    std::vector<std::filesystem::path> paths;
    pid_t owner = ::getpid();
};

inline MadeFolders& Made() {
    // Never destroyed: the removal runs at exit, after static destructors
    // that may still use a folder.
    static MadeFolders& s_made = *new MadeFolders;
    return s_made;
}

inline void RemoveMadeFolders() noexcept {
    MadeFolders& made = Made();
    // A forked child that exits leaves its parent's folders alone.
    if (::getpid() != made.owner) return;
    const std::lock_guard lock(made.mutex);
    for (const std::filesystem::path& path : made.paths) {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    made.paths.clear();
}

}  // namespace detail

// Empty when no folder could be made. The folder and all in it are removed
// when the process exits normally, or by RemoveTempDirs before another end.
// The name is drawn at random until one is free (as mkdtemp does, which
// Windows lacks): making the folder is what claims it.
inline std::filesystem::path MakeTempDir(const char* pszPrefix) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string strName = std::string(pszPrefix) + "-";
        for (int i = 0; i < 8; ++i) strName += kLetters[letter(device)];
        std::filesystem::path path = base / strName;
        if (!std::filesystem::create_directory(path, ec)) {
            if (ec) return {};
            continue;
        }
        // Only the test's user may look in, as mkdtemp leaves it.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        detail::MadeFolders& made = detail::Made();
        const std::lock_guard lock(made.mutex);
        if (made.paths.empty()) std::atexit(detail::RemoveMadeFolders);
        made.paths.push_back(path);
        return path;
    }
    return {};
}

// For a process that ends without running exit handlers (_Exit).
inline void RemoveTempDirs() noexcept { detail::RemoveMadeFolders(); }

}  // namespace testsupport
