/*
 * Keeps text settings as registry values, with a subkey for each section. A read opens the
 * section's key without making it, while both kinds of write go through CreateSection, which makes
 * a missing key and hands over an open handle that a KeyHolder then closes. A write that fails
 * leaves a sentence for the user in m_strWriteFailure, and the next one that succeeds clears it;
 * reads leave it alone.
 */
#include "RegistryStore.h"

#include "Win32Window.h"

#include <algorithm>
#include <vector>

namespace platform::win32 {

namespace {

// A value's name or text is at most this many UTF-16 units here; the
// registry allows longer, which nothing of ours writes.
constexpr DWORD kMaxUnits = 32767;

// Owns one open key and closes it at the end of the scope, whichever return is taken. Copying is
// barred because two holders would close the same handle twice. Out() does not close a key already
// held, so it is for an empty holder.
class KeyHolder {
public:
    KeyHolder() = default;
    ~KeyHolder() {
        if (m_hKey != nullptr) ::RegCloseKey(m_hKey);
    }
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    HKEY* Out() noexcept { return &m_hKey; }
    HKEY Get() const noexcept { return m_hKey; }
    void Reset(HKEY hKey) noexcept {
        if (m_hKey != nullptr) ::RegCloseKey(m_hKey);
        m_hKey = hKey;
    }

private:
    HKEY m_hKey = nullptr;
};

// The text of a REG_SZ value; nothing for another type or a missing value.
std::optional<std::string> ReadText(HKEY hKey, const wchar_t* pszName) {
    DWORD dwType = 0;
    DWORD cbData = 0;
    if (::RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cbData) != ERROR_SUCCESS || dwType != REG_SZ)
        return std::nullopt;
    // One unit more than the size reported, so there is room even for text stored without a
    // terminator. "ab" stored with one is 6 bytes: the buffer gets 4 units, the second query sets
    // cbData back to 6, and the 3 units left lose their terminator below. A value that outgrew the
    // buffer between the two queries counts as missing.
    std::wstring text(cbData / sizeof(wchar_t) + 1, L'\0');
    cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(text.data()), &cbData) !=
            ERROR_SUCCESS ||
        dwType != REG_SZ)
        return std::nullopt;
    text.resize(cbData / sizeof(wchar_t));
    // Stored with its terminator, or by someone else without one.
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return Narrow(text);
}

LONG WriteText(HKEY hKey, const std::string& strName, const std::string& strValue) {
    const std::wstring name = Wide(strName);
    const std::wstring value = Wide(strValue);
    // The registry wants the size in bytes with the terminator counted, so "ab" is written as 6
    // bytes.
    return ::RegSetValueExW(hKey, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::string SystemErrorText(LONG nError) {
    switch (nError) {
    case ERROR_ACCESS_DENIED: return "アクセスが拒否されました。";
    case ERROR_CHILD_MUST_BE_VOLATILE: return "再起動で消えるキーの下には、残るキーを作れません。";
    case ERROR_KEY_DELETED: return "キーは削除されています。";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "メモリが足りません。";
    case ERROR_NO_SYSTEM_RESOURCES: return "システムの資源が足りません。";
    case ERROR_REGISTRY_IO_FAILED:
    case ERROR_REGISTRY_CORRUPT: return "レジストリを読み書きできません。";
    case ERROR_DISK_FULL: return "ディスクに空きがありません。";
    case ERROR_INVALID_PARAMETER: return "名前か値が正しくありません。";
    // A code without a sentence of its own still shows its number, so that the user can report it.
    default: return "システム エラー " + std::to_string(nError) + " が起きました。";
    }
}

RegistryStore::RegistryStore(HKEY hRoot, std::string strShownRoot, std::string strPath)
    : m_hRoot(hRoot), m_strShownRoot(std::move(strShownRoot)), m_strPath(std::move(strPath)) {}

std::wstring RegistryStore::SectionPath(const char* lpszSection) const {
    return Wide(m_strPath + "\\" + (lpszSection ? lpszSection : ""));
}

// A missing section, a missing value and a value that is not REG_SZ all give nullopt, with no
// reason kept. A null entry reads the value with the empty name, which is the key's default value.
std::optional<std::string> RegistryStore::Value(const char* lpszSection, const char* lpszEntry) const {
    KeyHolder key;
    if (::RegOpenKeyExW(m_hRoot, SectionPath(lpszSection).c_str(), 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    return ReadText(key.Get(), Wide(lpszEntry ? lpszEntry : "").c_str());
}

// Returns false in all cases, so that a caller can record the reason and give up in one statement.
// A null entry means the key itself could not be made; WriteValue turns a null entry into ""
// first, so its errors are still worded as those of a value.
bool RegistryStore::Failed(const char* lpszSection, const char* lpszEntry, LONG nError) {
    std::string strWhere = m_strShownRoot + "\\" + m_strPath + "\\" + (lpszSection ? lpszSection : "");
    if (lpszEntry != nullptr) {
        m_strWriteFailure = "設定のレジストリ キー \"" + strWhere + "\" の値 \"" + lpszEntry + "\" を書き込めません。" +
                            SystemErrorText(nError);
    } else {
        m_strWriteFailure = "設定のレジストリ キー \"" + strWhere + "\" を作れません。" + SystemErrorText(nError);
    }
    return false;
}

// Opens the key if it exists already. Query access is asked for besides write access because
// UpdateSection lists and reads the stored values through this same handle. The caller must close
// it.
HKEY RegistryStore::CreateSection(const char* lpszSection) {
    HKEY hKey = nullptr;
    const LONG nError =
        ::RegCreateKeyExW(m_hRoot, SectionPath(lpszSection).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &hKey, nullptr);
    if (nError != ERROR_SUCCESS) {
        Failed(lpszSection, nullptr, nError);
        return nullptr;
    }
    return hKey;
}

bool RegistryStore::WriteValue(const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
    KeyHolder key;
    key.Reset(CreateSection(lpszSection));
    if (key.Get() == nullptr) return false;
    const std::string strEntry = lpszEntry ? lpszEntry : "";
    LONG nError = ERROR_SUCCESS;
    if (lpszValue != nullptr) {
        nError = WriteText(key.Get(), strEntry, lpszValue);
    } else {
        nError = ::RegDeleteValueW(key.Get(), Wide(strEntry).c_str());
        // A null value asks for the entry to be gone, so one that was never there counts as
        // success.
        if (nError == ERROR_FILE_NOT_FOUND) nError = ERROR_SUCCESS;
    }
    if (nError != ERROR_SUCCESS) return Failed(lpszSection, strEntry.c_str(), nError);
    m_strWriteFailure.clear();
    return true;
}

bool RegistryStore::UpdateSection(const char* lpszSection,
                                  const std::function<ProfileEntries(const ProfileEntries&)>& merge) {
    KeyHolder key;
    key.Reset(CreateSection(lpszSection));
    if (key.Get() == nullptr) return false;
    // The section as stored now: another instance may have written it
    // since this one last read it.
    ProfileEntries stored;
    // Names of values of other types are collected too, though merge is not shown them: such a
    // value is deleted below, or replaced by text if merge returns an entry of its name. Nothing
    // is deleted during the enumeration, as that would shift the indexes still to come.
    std::vector<std::wstring> names;
    std::wstring name(kMaxUnits + 1, L'\0');
    for (DWORD i = 0;; ++i) {
        // Set again in each round, because the call takes the room in the buffer here, terminator
        // included, and leaves the length of the name without it.
        DWORD cchName = kMaxUnits + 1;
        DWORD dwType = 0;
        const LONG nError = ::RegEnumValueW(key.Get(), i, name.data(), &cchName, nullptr, &dwType, nullptr, nullptr);
        if (nError != ERROR_SUCCESS) break;
        names.emplace_back(name.data(), cchName);
        if (dwType != REG_SZ) continue;
        if (std::optional<std::string> value = ReadText(key.Get(), names.back().c_str()))
            stored.emplace_back(Narrow(names.back()), std::move(*value));
    }
    const ProfileEntries merged = merge(stored);
    // The section then holds exactly what merge made of it.
    for (const std::wstring& strName : names) {
        const std::string strNarrow = Narrow(strName);
        const bool bKept =
            std::any_of(merged.begin(), merged.end(), [&](const auto& entry) { return entry.first == strNarrow; });
        if (bKept) continue;
        const LONG nError = ::RegDeleteValueW(key.Get(), strName.c_str());
        if (nError != ERROR_SUCCESS && nError != ERROR_FILE_NOT_FOUND)
            return Failed(lpszSection, strNarrow.c_str(), nError);
    }
    // Writing comes after deleting because the registry ignores case in names while the comparison
    // above does not. If "Size" is stored and merge returns "size", the old value is deleted first
    // and the new one written; the other way round, the deletion would remove the value just
    // written. The first error ends the update, and what was done until then stays.
    for (const auto& [strName, strValue] : merged) {
        if (const LONG nError = WriteText(key.Get(), strName, strValue); nError != ERROR_SUCCESS)
            return Failed(lpszSection, strName.c_str(), nError);
    }
    m_strWriteFailure.clear();
    return true;
}

}  // namespace platform::win32
