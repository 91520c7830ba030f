// Windows' rules for paths, and the recent-file list following them once
// the Win32 backend is installed: drive-letter and UNC paths are absolute,
// and two paths that differ only in case or separators are one file.
#include <CRecentFileList.h>
#include <PathRules.h>
#include <Win32Backend.h>
#include <Win32Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Absolute means a letter, a colon and a separator, or exactly two leading separators with a name
// after them. "C:x" still depends on drive C's current folder and "\x" on the current drive, so
// the same text could name another file later.
TEST(Win32PathRulesTest, DriveLetterAndUncPathsAreAbsolute) {
    struct Row {
        const char* name;
        const char* path;
        bool bAbsolute;
    };
    const Row rows[] = {
        {"drive and backslash", "C:\\x", true},
        {"drive and slash", "C:/x", true},
        {"lower-case drive, root only", "d:\\", true},
        {"UNC", "\\\\server\\share\\x", true},
        {"UNC with slashes", "//server/share/x", true},
        {"relative to a drive's folder", "C:x", false},
        {"drive alone", "C:", false},
        {"relative to the current drive's root", "\\x", false},
        {"a POSIX root", "/x", false},
        {"plain name", "x", false},
        {"empty", "", false},
        {"three separators", "\\\\\\x", false},
        {"not a letter before the colon", "1:\\x", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::win32::IsAbsolutePath(row.path), row.bAbsolute) << row.path;
    }
}

// Only letter case and the kind of separator may differ. Case goes beyond ASCII (Ä and ä match),
// but hiragana か and katakana カ are different characters, so a comparison that ignores kana type
// would fail here. The prefix row catches one that stops at the end of the shorter path.
TEST(Win32PathRulesTest, PathsAreTheSameAsTheFileSystemComparesThem) {
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        bool bSame;
    };
    const Row rows[] = {
        {"identical", "C:\\a\\b.txt", "C:\\a\\b.txt", true},
        {"case of letters and drive", "C:\\Dir\\File.TXT", "c:\\dir\\file.txt", true},
        {"separators", "C:\\dir\\file", "C:/dir/file", true},
        {"UNC, case and separators", "\\\\Server\\Share\\X", "//server/share/x", true},
        {"case beyond ASCII", "C:\\Ärger\\Ωmega", "C:\\ärger\\ωMEGA", true},
        {"Japanese", "C:\\データ\\ファイル.txt", "c:/データ/ファイル.TXT", true},
        {"another name", "C:\\a", "C:\\b", false},
        {"another drive", "C:\\a", "D:\\a", false},
        {"a prefix only", "C:\\a", "C:\\ab", false},
        {"kana are not case", "C:\\か", "C:\\カ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::win32::IsSamePath(row.a, row.b), row.bSame) << row.a << " / " << row.b;
        // Swapping the arguments shows that neither side is treated as the reference spelling.
        EXPECT_EQ(platform::win32::IsSamePath(row.b, row.a), row.bSame) << "either way round";
    }
}

// In the first row the slashes turn into backslashes, "." drops out and "b/.." cancels, which
// leaves C:\a\c.kst. An empty path stays empty instead of turning into the current folder.
TEST(Win32PathRulesTest, PathsAreMadeAbsoluteAsTheSystemReadsThem) {
    struct Row {
        const char* name;
        const char* path;
        const char* absolute;
    };
    const Row rows[] = {
        {"separators and dots", "C:/a/./b/../c.kst", "C:\\a\\c.kst"},
        {"UNC keeps its server and share", "\\\\server\\share\\x\\..\\y", "\\\\server\\share\\y"},
        {"UNC with slashes", "//server/share/x", "\\\\server\\share\\x"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::win32::AbsolutePath(row.path), row.absolute);
    }
    // A folder that exists comes back as the file system spells it.
    wchar_t szTemp[MAX_PATH] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH, szTemp), 0u);
    // The temporary folder's path comes from the environment, in whatever spelling was set there.
    // Passing it through CanonicalPath first makes the expected value the file system's own
    // spelling.
    const std::string strTemp = platform::win32::CanonicalPath(platform::win32::Narrow(szTemp));
    std::string strShouted = strTemp;
    // Only a to z are changed, so bytes of other letters in UTF-8 text stay intact.
    for (char& c : strShouted) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    EXPECT_EQ(platform::win32::CanonicalPath(strShouted), strTemp);
}

// A settings section as another instance or a hand edit left it.
class SectionStore final : public platform::ProfileStore {
public:
    explicit SectionStore(platform::ProfileEntries entries) : m_entries(std::move(entries)) {}
    std::optional<std::string> Value(const char*, const char* lpszEntry) const override {
        // The section name is ignored, as each test uses a single section. Entry names must match
        // exactly, and the first match wins.
        for (const auto& [strName, strValue] : m_entries) {
            if (strName == lpszEntry) return strValue;
        }
        return std::nullopt;
    }
    // Single writes are refused, so the list can change the stored entries only through
    // UpdateSection.
    bool WriteValue(const char*, const char*, const char*) override { return false; }
    bool UpdateSection(const char*,
                       const std::function<platform::ProfileEntries(const platform::ProfileEntries&)>& merge) override {
        // The result replaces the section as a whole: an entry that merge leaves out is gone.
        m_entries = merge(m_entries);
        return true;
    }
    std::string WriteFailure() const override { return {}; }

    platform::ProfileEntries m_entries;
};

class Win32RecentFileListTest : public ::testing::Test {
protected:
    // The backend is a member of the fixture, so TearDown must clear the pointer before the member
    // is destroyed.
    void SetUp() override { platform::SetBackend(&m_backend); }
    void TearDown() override { platform::SetBackend(nullptr); }

    platform::win32::Win32Backend m_backend;
};

TEST_F(Win32RecentFileListTest, ReadingKeepsWindowsAbsolutePathsOnceEach) {
    // File2 is File1 in another spelling, File3 depends on a drive's folder and File4 on the
    // current drive, so three of the six remain. The first spelling read is the one kept, the gaps
    // close up, and D:/other/c.kst comes back with backslashes.
    SectionStore store({{"File1", "C:\\Work\\a.kst"},
                        {"File2", "c:/work/A.KST"},
                        {"File3", "C:relative.kst"},
                        {"File4", "\\rooted.kst"},
                        {"File5", "\\\\server\\share\\b.kst"},
                        {"File6", "D:/other/c.kst"}});
    CRecentFileList list(100, "Recent File List", "File%d", 8, &store);
    list.ReadList();
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[0], "C:\\Work\\a.kst");
    EXPECT_EQ(list[1], "\\\\server\\share\\b.kst");
    EXPECT_EQ(list[2], "D:\\other\\c.kst");
}

TEST_F(Win32RecentFileListTest, AFileAddedAgainInAnotherSpellingMovesUpOnce) {
    SectionStore store({});
    CRecentFileList list(100, "Recent File List", "File%d", 4, &store);
    list.Add("C:\\Work\\a.kst");
    list.Add("D:\\b.kst");
    // The same file as the first one added: its old entry goes and the new spelling takes the top,
    // so the list holds two files, not three.
    list.Add("c:/WORK/A.kst");
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[0], "c:\\WORK\\A.kst");
    EXPECT_EQ(list[1], "D:\\b.kst");
    // Writing merges with what is stored; the same file stored in another
    // spelling by another instance is not kept twice, nor one removed here.
    store.m_entries = {{"File1", "C:/work/a.KST"}, {"File2", "d:\\B.KST"}, {"File3", "E:\\e.kst"}};
    // Takes D:\b.kst off the list, which leaves c:\WORK\A.kst alone.
    list.Remove(1);
    ASSERT_TRUE(list.WriteList());
    // Stored File1 is the listed file in another spelling and File2 is the one just removed, so
    // both are dropped. E:\e.kst is unknown to this list and is kept, renumbered from File3 to
    // File2.
    const platform::ProfileEntries expected{{"File1", "c:\\WORK\\A.kst"}, {"File2", "E:\\e.kst"}};
    EXPECT_EQ(store.m_entries, expected);
}

}  // namespace
