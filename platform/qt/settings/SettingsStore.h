// Internal: the per-user settings store behind CWinApp's profile functions,
// an INI file at <configuration home>/<key>/<application name>.ini. The
// configuration home follows the base-directory rules: $XDG_CONFIG_HOME
// when it is an absolute path, else $HOME/.config when HOME is an absolute
// path naming a folder. With neither there is no place for settings: one
// message says so, reads give the defaults and nothing is written. No
// folder above the configuration home is ever made (a home least of all);
// the configuration home and the key's folder are made, 0700, on the
// first write.
//
// Whatever the user's configuration holds at that path, start-up goes on at
// once. The file is used only when it is absent (it is made on the first
// write) or a regular file, also behind symbolic links, that can be read
// and holds at most kMaxBytes. Anything else (a directory, a FIFO, a device,
// a socket, a dangling or looping link, an unreadable or oversized file)
// is left exactly as it is: one message on standard error says why, reads
// give the defaults and nothing is written for the rest of the run.
//
// The file is read as plain text (IniFile.h): no value in it is taken as
// typed data, and a malformed line costs no other. Writing replaces it as a
// whole: the new text goes to a temporary file beside it, which takes the
// old file's mode (and owner, when run as root), is flushed to the disk and
// renamed over it, so a crash, a kill or a full disk never leaves it
// half-written or empty; a write that fails leaves the old file as it was
// and WriteFailure says why. A file or folder without any write permission
// is read-only for every user, root included. Instances running side by
// side take turns: each write holds an advisory lock on the settings
// folder while it reads what the others stored, merges and writes. The
// lock is waited for at most two seconds; after that the write goes ahead
// without it rather than hang.
#pragma once

#include "settings/IniFile.h"
#include "WindowBackend.h"

#include <functional>
#include <optional>
#include <string>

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
    bool IsUsable() const noexcept { return m_bUsable; }

    // The entry's text as written, or nothing when it is not stored.
    std::optional<std::string> Value(const char* lpszSection, const char* lpszEntry) const override;
    // Stores one entry (lpszValue null removes it) and writes the file.
    bool WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) override;
    // Replaces a whole section by what merge makes of the section as stored
    // now (another instance may have written it meanwhile), and writes the
    // file. False when the store cannot be used or written.
    bool UpdateSection(const char* lpszSection,
                       const std::function<ProfileEntries(const ProfileEntries&)>& merge) override;
    std::string WriteFailure() const override { return m_strWriteFailure; }

    // Why the file at strPath cannot serve as the settings file, in the
    // user's words; empty when it can. Never blocks, whatever the path holds.
    static std::string Problem(const std::string& strPath);

    // The configuration home the environment gives, under the rules above;
    // empty when there is none, strWhy then saying why.
    static std::string ConfigHome(std::string& strWhy);

private:
    bool Update(const std::function<void(IniFile&)>& change);
    // The file as stored now (empty when there is none yet); false, with
    // the reason, when it cannot be read.
    bool Load(IniFile& file, std::string& strFailure) const;
    bool Save(const IniFile& file);
    bool MakeFolders();
    // Whether the file may still be used; once it may not, says why (once)
    // and lets go of the store.
    bool Check();
    void Report(const std::string& strProblem) const;

    std::string m_strConfigHome;
    std::string m_strPath;
    bool m_bUsable = false;
    IniFile m_file;
    std::string m_strWriteFailure;
};

}  // namespace platform
