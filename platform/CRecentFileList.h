// The recent-file list: at most a fixed number of absolute paths, most
// recent first, each file at most once, kept in the application's settings
// store between runs.
#pragma once

#include "AfxTypes.h"

#include <string>
#include <vector>

class CRecentFileList {
public:
    // Entries are stored under lpszSection as lpszEntryFormat with the
    // one-based position (for example "File%d" gives File1, File2, ...).
    // nStart is the command number of the first entry; nSize (at least 1)
    // the most entries the list keeps.
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize);

    // Number of entries now held, 0 to GetMaxSize(); entries 0..GetSize()-1
    // are never empty.
    int GetSize() const noexcept { return static_cast<int>(m_entries.size()); }
    int GetMaxSize() const noexcept { return m_nMaxSize; }
    // Entry nIndex, 0 being the most recent; empty when out of range.
    const std::string& operator[](int nIndex) const noexcept;

    // Puts the file at the top. The path is made absolute (against the
    // current directory) and normalised; an entry naming the same file
    // (same canonical path, symbolic links resolved) is dropped, and the
    // oldest entry falls off when the list is full.
    void Add(const std::string& strPathName);
    // Removes entry nIndex; out of range does nothing.
    void Remove(int nIndex) noexcept;

    // Replaces the list by the store's entries 1..GetMaxSize(), skipping
    // empty, relative and repeated ones (a hand-edited file may hold them).
    void ReadList();
    // Writes the list back: the section then holds exactly these entries.
    // False when the store could not be written (the list is unchanged).
    bool WriteList() const;

    // The path as the list keeps it: absolute and lexically normalised.
    static std::string NormalisePath(const std::string& strPathName);

    const UINT m_nStart;

private:
    std::string EntryName(int nPosition) const;

    std::string m_strSectionName;
    std::string m_strEntryFormat;
    int m_nMaxSize;
    std::vector<std::string> m_entries;
};
