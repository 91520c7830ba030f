#include "CRecentFileList.h"

#include "Unicode.h"

#include <algorithm>
#include <cstdio>

namespace {

// Two entries name the same file when their canonical forms match; for a
// path that does not exist (any more) the existing prefix is resolved.
std::string CanonicalForm(const std::string& strPath) {
    const platform::WindowBackend* pBackend = platform::GetBackend();
    return pBackend != nullptr ? pBackend->CanonicalPath(strPath) : platform::StandardCanonicalPath(strPath);
}

constexpr const char* kFileUrl = "file://";

// The file system's rules come from the backend (POSIX's without one).
bool IsAbsolute(const std::string& strPath) noexcept {
    const platform::WindowBackend* pBackend = platform::GetBackend();
    return pBackend != nullptr ? pBackend->IsAbsolutePath(strPath) : strPath.starts_with('/');
}

bool IsSame(const std::string& a, const std::string& b) noexcept {
    const platform::WindowBackend* pBackend = platform::GetBackend();
    return pBackend != nullptr ? pBackend->IsSamePath(a, b) : a == b;
}

// Whether a canonical form is among canonical forms.
bool Contains(const std::vector<std::string>& canonicalForms, const std::string& strCanonical) noexcept {
    return std::any_of(canonicalForms.begin(), canonicalForms.end(),
                       [&](const std::string& entry) { return IsSame(entry, strCanonical); });
}

}  // namespace

std::string CRecentFileList::EntryText(const std::string& strPath) {
    if (platform::IsUtf8(strPath)) return strPath;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strUrl = kFileUrl;
    for (const char c : strPath) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            strUrl += c;
        } else {
            strUrl += '%';
            strUrl += kHex[b >> 4];
            strUrl += kHex[b & 0xF];
        }
    }
    return strUrl;
}

std::string CRecentFileList::PathOfEntry(const std::string& strEntry) {
    if (strEntry.find('\0') != std::string::npos) return {};
    if (IsAbsolute(strEntry)) return strEntry;
    const std::size_t nStart = std::char_traits<char>::length(kFileUrl);
    if (strEntry.compare(0, nStart, kFileUrl) != 0 || strEntry.size() <= nStart || strEntry[nStart] != '/') return {};
    std::string strPath;
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (std::size_t i = nStart; i < strEntry.size(); ++i) {
        if (strEntry[i] != '%') {
            strPath += strEntry[i];
            continue;
        }
        if (i + 2 >= strEntry.size() || hex(strEntry[i + 1]) < 0 || hex(strEntry[i + 2]) < 0) return {};
        strPath += static_cast<char>(hex(strEntry[i + 1]) * 16 + hex(strEntry[i + 2]));
        i += 2;
    }
    return strPath.find('\0') == std::string::npos ? strPath : std::string();
}

CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                                 platform::ProfileStore* pStore)
    : m_nStart(nStart),
      m_pStore(pStore),
      m_strSectionName(lpszSection ? lpszSection : ""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : "File%d"),
      m_nMaxSize(std::max(nSize, 1)) {
    m_entries.reserve(static_cast<std::size_t>(m_nMaxSize));
}

const std::string& CRecentFileList::operator[](int nIndex) const noexcept {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::string s_empty;
    if (nIndex < 0 || nIndex >= GetSize()) return s_empty;
    return m_entries[static_cast<std::size_t>(nIndex)];
}

std::string CRecentFileList::NormalisePath(const std::string& strPathName) {
    const platform::WindowBackend* pBackend = platform::GetBackend();
    return pBackend != nullptr ? pBackend->AbsolutePath(strPathName) : platform::StandardAbsolutePath(strPathName);
}

namespace {

// Puts strPath at the top of entries, dropping any entry of the same file
// and what no longer fits.
void PutFirst(std::vector<std::string>& entries, const std::string& strPath, int nMaxSize) {
    const std::string strCanonical = CanonicalForm(strPath);
    std::erase_if(entries, [&](const std::string& entry) { return IsSame(CanonicalForm(entry), strCanonical); });
    entries.insert(entries.begin(), strPath);
    if (static_cast<int>(entries.size()) > nMaxSize) entries.resize(static_cast<std::size_t>(nMaxSize));
}

}  // namespace

void CRecentFileList::Add(const std::string& strPathName) {
    const std::string strPath = NormalisePath(strPathName);
    if (strPath.empty()) return;
    PutFirst(m_entries, strPath, m_nMaxSize);
    PutFirst(m_added, strPath, m_nMaxSize);
    const std::string strCanonical = CanonicalForm(strPath);
    std::erase_if(m_removed, [&](const std::string& entry) { return IsSame(entry, strCanonical); });
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex < 0 || nIndex >= GetSize()) return;
    const std::string strCanonical = CanonicalForm(m_entries[static_cast<std::size_t>(nIndex)]);
    m_entries.erase(m_entries.begin() + nIndex);
    std::erase_if(m_added, [&](const std::string& entry) { return IsSame(CanonicalForm(entry), strCanonical); });
    if (!Contains(m_removed, strCanonical)) m_removed.push_back(strCanonical);
}

std::string CRecentFileList::EntryName(int nPosition) const {
    char szName[64];
    // The format has to take exactly one int: "File%d" with 3 gives "File3". Names are cut at 63
    // characters.
    std::snprintf(szName, sizeof szName, m_strEntryFormat.c_str(), nPosition);
    return szName;
}

std::vector<std::string> CRecentFileList::Entries(const ProfileLookup& lookup) const {
    std::vector<std::string> entries;
    std::vector<std::string> canonical;
    for (int i = 1; i <= m_nMaxSize; ++i) {
        const std::string strEntry = PathOfEntry(lookup(EntryName(i)));
        if (strEntry.empty()) continue;
        const std::string strPath = NormalisePath(strEntry);
        std::string strCanonical = CanonicalForm(strPath);
        if (Contains(canonical, strCanonical)) continue;
        canonical.push_back(std::move(strCanonical));
        entries.push_back(strPath);
    }
    return entries;
}

void CRecentFileList::ReadList() {
    m_entries.clear();
    m_added.clear();
    m_removed.clear();
    // The clearing above comes first, so without a store the list ends up empty.
    if (m_pStore == nullptr) return;
    m_entries = Entries([&](const std::string& strEntry) {
        return m_pStore->Value(m_strSectionName.c_str(), strEntry.c_str()).value_or(std::string());
    });
}

bool CRecentFileList::WriteList() {
    if (m_pStore == nullptr) return false;
    std::vector<std::string> merged;
    const bool bWritten = m_pStore->UpdateSection(m_strSectionName.c_str(), [&](const platform::ProfileEntries& stored) {
        merged = m_added;
        const std::vector<std::string> storedEntries = Entries([&](const std::string& strEntry) {
            for (const auto& [strName, strValue] : stored) {
                if (strName == strEntry) return strValue;
            }
            return std::string();
        });
        for (const std::string& strPath : storedEntries) {
            if (static_cast<int>(merged.size()) >= m_nMaxSize) break;
            const std::string strCanonical = CanonicalForm(strPath);
            const auto same = [&](const std::string& entry) { return IsSame(CanonicalForm(entry), strCanonical); };
            if (std::none_of(merged.begin(), merged.end(), same) && !Contains(m_removed, strCanonical)) {
                merged.push_back(strPath);
            }
        }
        platform::ProfileEntries values;
        for (std::size_t i = 0; i < merged.size(); ++i)
            values.emplace_back(EntryName(static_cast<int>(i) + 1), EntryText(merged[i]));
        return values;
    });
    if (bWritten) m_entries = std::move(merged);
    return bWritten;
}
