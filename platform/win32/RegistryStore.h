// Internal: the settings in the user's registry, under
// HKEY_CURRENT_USER\Software\<key>\<application>, one subkey per
// section, each entry a REG_SZ value (UTF-16 there, UTF-8 here). Nothing
// is kept in memory: every read asks the registry, so another instance's
// writes are seen at once.
#pragma once

#include "WindowBackend.h"

#include <windows.h>

#include <string>

namespace platform::win32 {

// The user's words for a Win32 error code, one sentence ending in "。".
std::string SystemErrorText(LONG nError);

class RegistryStore final : public ProfileStore {
public:
    // Under hRoot's subkey strPath (for the application,
    // Software\<key>\<application> of HKEY_CURRENT_USER); strShownRoot
    // names hRoot in messages.
    RegistryStore(HKEY hRoot, std::string strShownRoot, std::string strPath);

    std::optional<std::string> Value(const char* lpszSection, const char* lpszEntry) const override;
    bool WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) override;
    bool UpdateSection(const char* lpszSection,
                       const std::function<ProfileEntries(const ProfileEntries&)>& merge) override;
    std::string WriteFailure() const override { return m_strWriteFailure; }

private:
    std::wstring SectionPath(const char* lpszSection) const;
    // The section's key opened for writing, made when missing; null (and
    // the reason kept) when it cannot be.
    HKEY CreateSection(const char* lpszSection);
    bool Failed(const char* lpszSection, const char* lpszEntry, LONG nError);

    HKEY m_hRoot;
    std::string m_strShownRoot;
    std::string m_strPath;
    std::string m_strWriteFailure;
};

}  // namespace platform::win32
