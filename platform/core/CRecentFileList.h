// The recent-file list: at most a fixed number of absolute paths, most
// recent first, each file at most once, kept in the application's settings
// store between runs.
//
// Several instances may run at once, each with its own list. Writing merges
// with what the others stored meanwhile instead of overwriting it: first the
// files this run added (most recent first), then the stored entries not
// among them, up to the limit; an entry this run removed is not brought
// back. The list then holds what was written.
//
// What counts as absolute, and when two paths are the same, are the
// backend's file system's rules (WindowBackend::IsAbsolutePath,
// IsSamePath).
//
// An entry keeps the exact bytes of its path. A path that is UTF-8 is
// stored as it is; one that is not (a name from another encoding) is stored
// as a file URL, its bytes percent-encoded, which every store can hold as
// text and which earlier versions, taking only entries that start with
// "/", pass over without losing the others.
#pragma once

#include "AfxTypes.h"
#include "WindowBackend.h"

#include <functional>
#include <string>
#include <vector>

class CRecentFileList {
public:
    // Entries are stored under lpszSection as lpszEntryFormat with the
    // one-based position (for example "File%d" gives File1, File2, ...).
    // nStart is the command number of the first entry; nSize (at least 1)
    // the most entries the list keeps. pStore (not owned, outliving the
    // list) keeps it between runs; without one nothing is read or written.
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize,
                    platform::ProfileStore* pStore);

    // Number of entries now held, 0 to GetMaxSize(); entries 0..GetSize()-1
    // are never empty.
    int GetSize() const noexcept { return static_cast<int>(m_entries.size()); }
    int GetMaxSize() const noexcept { return m_nMaxSize; }
    // Entry nIndex, 0 being the most recent; empty when out of range.
    const std::string& operator[](int nIndex) const noexcept;

    // Puts the file at the top. The path is made absolute (against the
    // current directory) and normalised; an entry naming the same file
    // (same canonical path, symbolic links resolved, the same as the
    // backend's file system rules say) is dropped, and the
    // oldest entry falls off when the list is full.
    void Add(const std::string& strPathName);
    // Removes entry nIndex; out of range does nothing.
    void Remove(int nIndex);

    // Replaces the list by the store's entries 1..GetMaxSize(), skipping
    // empty, relative and repeated ones (a hand-edited file may hold them),
    // and starts the run afresh: nothing counts as added or removed.
    void ReadList();
    // Writes the list merged with the stored one (see above); the section
    // then holds exactly the merged entries, and so does the list. False
    // when the store could not be written (the list is unchanged).
    bool WriteList();

    // The path as the list keeps it: absolute and lexically normalised.
    static std::string NormalisePath(const std::string& strPathName);
    // The stored text for a path, and the path a stored text gives (empty
    // when it gives none: not absolute, not a file URL of a path, holding
    // a NUL).
    static std::string EntryText(const std::string& strPath);
    static std::string PathOfEntry(const std::string& strEntry);

    const UINT m_nStart;

private:
    using ProfileLookup = std::function<std::string(const std::string& strEntry)>;
    std::string EntryName(int nPosition) const;
    // The usable entries 1..GetMaxSize() that lookup gives by entry name.
    std::vector<std::string> Entries(const ProfileLookup& lookup) const;

    platform::ProfileStore* m_pStore;
    std::string m_strSectionName;
    std::string m_strEntryFormat;
    int m_nMaxSize;
    std::vector<std::string> m_entries;
    // This run's own changes, which win over the stored list: files added,
    // most recent first (no more than fit), and the canonical forms of
    // entries removed and not added again.
    std::vector<std::string> m_added;
    std::vector<std::string> m_removed;
};
