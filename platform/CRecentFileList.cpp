/*
 * Keeps file paths in order of use and moves them to and from the application's profile store.
 * Each path has two forms: the normalised one is kept and stored, the canonical one only decides
 * whether two entries are the same file. Add and Remove change memory alone, so WriteList must
 * follow for a change to last.
 */
#include "CRecentFileList.h"

#include "CWinApp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Two entries name the same file when their canonical forms match; for a
// path that does not exist (any more) the existing prefix is resolved.
std::string CanonicalForm(const std::string& strPath) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(strPath, ec);
    // If resolving fails, the path stands for itself and matches only an identical spelling.
    return ec ? strPath : canonical.string();
}

}  // namespace

CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize)
    : m_nStart(nStart),
      m_strSectionName(lpszSection ? lpszSection : ""),
      m_strEntryFormat(lpszEntryFormat ? lpszEntryFormat : "File%d"),
      m_nMaxSize(std::max(nSize, 1)) {
    m_entries.reserve(static_cast<std::size_t>(m_nMaxSize));
}

const std::string& CRecentFileList::operator[](int nIndex) const noexcept {
    static const std::string s_empty;
    if (nIndex < 0 || nIndex >= GetSize()) return s_empty;
    // The reference points into the vector: copy the string before calling Add, Remove or
    // ReadList.
    return m_entries[static_cast<std::size_t>(nIndex)];
}

std::string CRecentFileList::NormalisePath(const std::string& strPathName) {
    if (strPathName.empty()) return {};
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(strPathName, ec);
    if (ec) path = strPathName;
    // Works on the text alone: "/a/b/../c.txt" becomes "/a/c.txt", and symbolic links stay as they
    // are.
    return path.lexically_normal().string();
}

void CRecentFileList::Add(const std::string& strPathName) {
    const std::string strPath = NormalisePath(strPathName);
    if (strPath.empty()) return;
    const std::string strCanonical = CanonicalForm(strPath);
    // Erasing comes before the size check so that a known file costs no other entry its place.
    // With a maximum of 3 and A, B, C held, adding C gives C, A, B, while adding D gives D, A, B.
    std::erase_if(m_entries, [&](const std::string& entry) { return CanonicalForm(entry) == strCanonical; });
    m_entries.insert(m_entries.begin(), strPath);
    if (GetSize() > m_nMaxSize) m_entries.resize(static_cast<std::size_t>(m_nMaxSize));
}

void CRecentFileList::Remove(int nIndex) noexcept {
    if (nIndex < 0 || nIndex >= GetSize()) return;
    m_entries.erase(m_entries.begin() + nIndex);
}

std::string CRecentFileList::EntryName(int nPosition) const {
    char szName[64];
    // The format must take exactly one int; names longer than 63 characters are cut.
    std::snprintf(szName, sizeof szName, m_strEntryFormat.c_str(), nPosition);
    return szName;
}

void CRecentFileList::ReadList() {
    m_entries.clear();
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) return;
    std::vector<std::string> canonical;
    for (int i = 1; i <= m_nMaxSize; ++i) {
        const std::string strEntry = pApp->GetProfileString(m_strSectionName.c_str(), EntryName(i).c_str());
        // Skipped positions leave no gap: if only File1 and File3 are usable, they become entries
        // 0 and 1, and WriteList stores them as File1 and File2.
        if (strEntry.empty() || strEntry.front() != '/') continue;
        const std::string strPath = NormalisePath(strEntry);
        std::string strCanonical = CanonicalForm(strPath);
        // Of repeated entries the first, being the more recent, is kept.
        if (std::find(canonical.begin(), canonical.end(), strCanonical) != canonical.end()) continue;
        canonical.push_back(std::move(strCanonical));
        m_entries.push_back(strPath);
    }
}

bool CRecentFileList::WriteList() const {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) return false;
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < GetSize(); ++i) values.emplace_back(EntryName(i + 1), m_entries[static_cast<std::size_t>(i)]);
    return pApp->WriteProfileSection(m_strSectionName.c_str(), values);
}
