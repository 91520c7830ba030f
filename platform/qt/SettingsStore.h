// Internal: the per-user settings store behind CWinApp's profile functions,
// an INI file at $XDG_CONFIG_HOME/<key>/<application name>.ini (~/.config
// when XDG_CONFIG_HOME is unset).
//
// Whatever the user's configuration holds at that path, start-up goes on at
// once. The file is used only when it is absent (it is made on the first
// write) or a regular file, also behind symbolic links, that can be read
// and holds at most kMaxBytes. Anything else (a directory, a FIFO, a device,
// a socket, a dangling or looping link, an unreadable or oversized file)
// is left exactly as it is: one message on standard error says why, reads
// give the defaults and nothing is written for the rest of the run.
//
// Writing replaces the file as a whole (the toolkit's settings writer saves
// to a temporary file beside it and renames that over it), so a crash, a
// kill or a full disk never leaves it half-written. Instances running side
// by side take turns: each write holds an advisory lock on the settings
// folder while it reads what the others stored, merges and writes. The
// lock is waited for at most two seconds; after that the write goes ahead
// without it rather than hang.
#pragma once

#include "WindowBackend.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace platform {

class SettingsStore final : public ProfileStore {
public:
    static constexpr long long kMaxBytes = 1024 * 1024;

    SettingsStore(const char* lpszKey, const char* lpszAppName);
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    const std::string& Path() const noexcept { return m_strPath; }
    // False once the file turned out unusable: reads give the defaults and
    // writes fail.
    bool IsUsable() const noexcept { return m_pSettings != nullptr; }

    // The entry's text as written, or nothing when it is not stored.
    std::optional<std::string> Value(const char* lpszSection, const char* lpszEntry) const override;
    // Stores one entry (lpszValue null removes it) and writes the file.
    bool WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) override;
    // Replaces a whole section by what merge makes of the section as stored
    // now (another instance may have written it meanwhile), and writes the
    // file. False when the store cannot be used or written.
    bool UpdateSection(const char* lpszSection,
                       const std::function<ProfileEntries(const ProfileEntries&)>& merge) override;

    // Why the file at strPath cannot serve as the settings file, in the
    // user's words; empty when it can. Never blocks, whatever the path holds.
    static std::string Problem(const std::string& strPath);

private:
    bool Update(const std::function<void(QSettings&)>& change);
    // Whether the file may still be used; once it may not, says why (once)
    // and lets go of the store.
    bool Check();
    void Report(const std::string& strProblem) const;

    std::string m_strPath;
    std::unique_ptr<QSettings> m_pSettings;
};

}  // namespace platform
