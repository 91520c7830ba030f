// The recent-file list: order, limit, one entry per file, and its round
// trip through the per-user settings store, also when that store has been
// edited by hand or cannot be written.
#include <CRecentFileList.h>
#include <settings/SettingsStore.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These tests drive a recent-file list in memory and through a settings file on disk. The fixture
// gives each test its own sample files and settings key under one shared configuration home; table
// tests that use the store pick a new key for each row. A typical test writes the file by hand or
// through a list, lets that store and list go out of scope, then reads back with a new pair, so
// the result can only come from disk. The merge test adds a second process that stores its own
// list between this run's read and its write.
constexpr UINT kFirstCommand = 57616;
// The settings file spells this name with its spaces encoded, so contents written by hand below
// use [Recent%20File%20List].
constexpr const char* kSection = "Recent File List";

// One temporary configuration home for the binary: the store's location
// is fixed the first time it is used.
const fs::path& ConfigHome() {
    // The initializer runs once, on the first call. SetUp makes that call before a test body can
    // create a store, so the variable is set before the store looks for its location.
    static const fs::path s_home = [] {
        fs::path home = testsupport::MakeTempDir("kestrova-mru");
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        return home;
    }();
    return s_home;
}

std::vector<std::string> Entries(const CRecentFileList& list) {
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetSize(); ++i) entries.push_back(list[i]);
    return entries;
}

class RecentFileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter goes up here and is read again for the key below, so the folder and the key
        // of a test carry the same number.
        m_files = ConfigHome() / ("files-" + std::to_string(++s_nTest));
        fs::create_directories(m_files);
        // Each temporary stream closes at the end of its statement, so the files exist on disk
        // before a test adds them.
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) std::ofstream(m_files / name) << name;
        // A key of its own per test: a fresh settings file each time.
        m_strKey = "key-" + std::to_string(s_nTest);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner back the write permission that the read-only test takes from this
        // folder, so it can be deleted later. Tests that never stored anything have no such
        // folder; the error code keeps that from throwing.
        fs::permissions(ConfigHome() / m_strKey, fs::perms::owner_all, fs::perm_options::add, ec);
    }

    std::string File(const char* name) const { return (m_files / name).string(); }
    // Folder and file name come from the two names handed to SettingsStore: the key, then
    // "Kestrova" with .ini. A change to either constructor argument must be made here too.
    fs::path SettingsFile() const { return ConfigHome() / m_strKey / "Kestrova.ini"; }
    void WriteSettings(const std::string& strContent) const {
        // The folder is made by hand because no store may have written under this key yet. Binary
        // mode keeps the bytes exactly as the test gives them.
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile(), std::ios::binary) << strContent;
    }
    std::string ReadSettings() const {
        std::ifstream in(SettingsFile(), std::ios::binary);
        std::stringstream text;
        // A file that is not there inserts nothing, so the result is then an empty string and not
        // an error.
        text << in.rdbuf();
        return text.str();
    }
    // A fresh application reading the store, as the next run would.
    std::vector<std::string> ReadBack() const {
        platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
        CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
        list.ReadList();
        return Entries(list);
    }

    static inline int s_nTest = 0;
    fs::path m_files;
    std::string m_strKey;
};

TEST_F(RecentFileListTest, AddKeepsMostRecentFirstAtMostFourOncePerFile) {
    fs::create_symlink(File("a"), m_files / "link-to-a");
    struct Row {
        const char* name;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    const std::string a = File("a"), b = File("b"), c = File("c"), d = File("d"), e = File("e"), f = File("f");
    const std::string dir = m_files.string();
    // Sameness goes by file, but the entry keeps the path last added: after a and then link-to-a,
    // the list shows the link and not its target. A missing file cannot be looked up on disk, yet
    // "//gone" still matches "/gone" by its cleaned-up path.
    const Row rows[] = {
        {"most recent first", {a, b, c}, {c, b, a}},
        {"the oldest falls off past four", {a, b, c, d, e, f}, {f, e, d, c}},
        {"adding again moves to the top", {a, b, c, a}, {a, c, b}},
        {"another spelling of the same path", {a, dir + "/./a", dir + "/../" + m_files.filename().string() + "/a"},
         {a}},
        {"a symbolic link names the same file", {a, dir + "/link-to-a"}, {dir + "/link-to-a"}},
        {"a missing file is still listed once", {dir + "/gone", b, dir + "//gone"}, {dir + "/gone", b}},
        {"empty path ignored", {a, ""}, {a}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRecentFileList list(kFirstCommand, kSection, "File%d", 4, nullptr);
        for (const std::string& path : row.added) list.Add(path);
        EXPECT_EQ(Entries(list), row.expected);
        EXPECT_LE(list.GetSize(), list.GetMaxSize());
    }
}

TEST_F(RecentFileListTest, RelativePathsBecomeAbsolute) {
    const fs::path saved = fs::current_path();
    fs::current_path(m_files);
    CRecentFileList list(kFirstCommand, kSection, "File%d", 4, nullptr);
    list.Add("b");
    list.Add(File("b"));
    // The working directory belongs to the whole process, so it is put back before the list is
    // checked. The entry must already be absolute by then, and the relative and the full spelling
    // of b must have become one.
    fs::current_path(saved);
    EXPECT_EQ(Entries(list), std::vector<std::string>{File("b")});
}

TEST_F(RecentFileListTest, RemoveDropsOneEntryAndIgnoresOutOfRange) {
    CRecentFileList list(kFirstCommand, kSection, "File%d", 4, nullptr);
    for (const char* name : {"a", "b", "c"}) list.Add(File(name));
    // The list is c, b, a at this point, so -1 and 3 lie just outside the valid 0 to 2 and change
    // nothing. Index 1 then takes out b.
    list.Remove(-1);
    list.Remove(3);
    list.Remove(1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{File("c"), File("a")}));
    // Reading past the end gives an empty string, so callers need not check the size first.
    EXPECT_EQ(list[5], "");
}

TEST_F(RecentFileListTest, WrittenListIsReadBackInOrder) {
    {
        platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
        CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
        for (const char* name : {"a", "b", "c", "d", "e"}) list.Add(File(name));
        EXPECT_TRUE(list.WriteList());
    }
    EXPECT_EQ(ReadBack(), (std::vector<std::string>{File("e"), File("d"), File("c"), File("b")}));
    // Looks at the raw file, since a round trip alone would also pass with another numbering:
    // File1 is the newest entry.
    EXPECT_NE(ReadSettings().find("File1=" + File("e")), std::string::npos) << ReadSettings();
}

TEST_F(RecentFileListTest, HandEditedSettingsAreReadTolerantly) {
    const std::string a = File("a"), b = File("b"), c = File("c"), d = File("d"), e = File("e");
    struct Row {
        const char* name;
        std::string content;
        std::vector<std::string> expected;
    };
    // Gaps are closed up and not treated as the end: with File1 empty and File3 missing, File2 and
    // File4 become the first two entries. Numbers past the limit of four are not read, and a
    // relative path is dropped, as nothing tells which folder it was meant for.
    const Row rows[] = {
        {"well formed", "[Recent%20File%20List]\nFile1=" + a + "\nFile2=" + b + "\n", {a, b}},
        {"more than four entries", "[Recent%20File%20List]\nFile1=" + a + "\nFile2=" + b + "\nFile3=" + c +
                                       "\nFile4=" + d + "\nFile5=" + e + "\nFile9=" + e + "\n",
         {a, b, c, d}},
        {"empty and missing entries", "[Recent%20File%20List]\nFile1=\nFile2=" + b + "\nFile4=" + d + "\n", {b, d}},
        {"repeated entries", "[Recent%20File%20List]\nFile1=" + a + "\nFile2=" + a + "\nFile3=" + b + "\n", {a, b}},
        {"relative entries", "[Recent%20File%20List]\nFile1=relative/x\nFile2=" + c + "\n", {c}},
        {"garbage lines around entries",
         "\x01\x02 binary junk\nno equals sign here\n[Recent%20File%20List]\n=nokey\nFile1=" + a +
             "\n%%%%\nFile2=" + b + "\n",
         {a, b}},
        {"an unquoted comma stays part of the path", "[Recent%20File%20List]\nFile1=/tmp/one,two\n", {"/tmp/one,two"}},
        {"an unterminated section header still names it", "[Recent%20File%20List\nFile1=" + a + "\n", {a}},
        {"empty file", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's index comes from its address, which works only while the loop takes rows by
        // reference. A new key for each row keeps one row's file from reaching the next.
        m_strKey = std::string("edited-") + std::to_string(&row - rows) + "-" + std::to_string(s_nTest);
        WriteSettings(row.content);
        EXPECT_EQ(ReadBack(), row.expected);
    }
}

TEST_F(RecentFileListTest, WritingReplacesAHandEditedSection) {
    WriteSettings("junk line\n[Recent%20File%20List]\nFile1=" + File("a") + "\nFile5=" + File("b") +
                  "\nFile6=" + File("c") + "\n");
    {
        platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
        CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
        // Only a is read, because File5 and File6 lie past the limit. Adding d then makes d, a,
        // and writing must clear the old higher numbers as well.
        list.ReadList();
        list.Add(File("d"));
        EXPECT_TRUE(list.WriteList());
    }
    EXPECT_EQ(ReadBack(), (std::vector<std::string>{File("d"), File("a")}));
    EXPECT_EQ(ReadSettings().find("File5"), std::string::npos) << ReadSettings();
}

// Another instance stores its list while this one runs; writing merges
// the two instead of overwriting the other's entries.
TEST_F(RecentFileListTest, WritingMergesWithWhatAnotherInstanceStoredMeanwhile) {
    const std::string a = File("a"), b = File("b"), c = File("c"), d = File("d"), e = File("e"), f = File("f");
    struct Row {
        const char* name;
        std::vector<std::string> storedAtStart;
        // Runs after the list has read storedAtStart and before the other instance writes.
        std::function<void(CRecentFileList&)> thisRun;
        // Empty means that the settings file is deleted, not that an empty list is stored.
        std::vector<std::string> storedMeanwhile;  // by the other instance
        std::vector<std::string> expected;
    };
    // This run's additions come first, newest first, then the stored list in its own order,
    // without what this run removed and cut at four. With c, b, a added here and d, e, f stored,
    // the result is c, b, a, d. An entry that was merely read at the start does not return if the
    // stored list has lost it.
    const Row rows[] = {
        {"this run's entries come first, then the other's", {}, [&](CRecentFileList& l) { l.Add(a); }, {b},
         {a, b}},
        {"the other's newer entries go before the older ones this run only read", {c},
         [&](CRecentFileList& l) { l.Add(a); }, {b, c}, {a, b, c}},
        {"a file both opened is listed once, this run's first", {}, [&](CRecentFileList& l) { l.Add(a); }, {b, a},
         {a, b}},
        {"at most four, this run's own first", {},
         [&](CRecentFileList& l) {
             for (const std::string& path : {a, b, c}) l.Add(path);
         },
         {d, e, f}, {c, b, a, d}},
        {"an entry this run removed stays removed", {a, b},
         [&](CRecentFileList& l) { l.Remove(1); }, {c, a, b}, {c, a}},
        {"removed, then opened again: listed again", {a, b},
         [&](CRecentFileList& l) {
             l.Remove(1);
             l.Add(b);
         },
         {c, a}, {b, c, a}},
        {"a run that changed nothing takes the stored list", {a}, [](CRecentFileList&) {}, {b, a}, {b, a}},
        {"the stored list deleted meanwhile", {a}, [&](CRecentFileList& l) { l.Add(b); }, {}, {b}},
    };
    auto section = [](const std::vector<std::string>& entries) {
        std::string text = "[Recent%20File%20List]\n";
        for (std::size_t i = 0; i < entries.size(); ++i) text += "File" + std::to_string(i + 1) + "=" + entries[i] + "\n";
        return text;
    };
    // Each row runs several times: the other instance's write then often
    // comes within the same tick of the file system's clock as the last one.
    for (int nRound = 0; nRound < 5; ++nRound) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_strKey = "merge-" + std::to_string(nRound) + "-" + std::to_string(&row - rows) + "-" + std::to_string(s_nTest);
        WriteSettings(section(row.storedAtStart));
        {
            platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
            CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
            // Must come before thisRun: Remove(1) needs the two stored entries in place to take
            // out b.
            list.ReadList();
            row.thisRun(list);
            if (row.storedMeanwhile.empty()) {
                fs::remove(SettingsFile());
            } else {
                // The other instance is a process of its own, as it would be.
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                // The child leaves through _exit whatever the outcome, so it never returns into
                // the test loop and runs none of the parent's exit handlers. Its exit code is how
                // it reports whether the list was stored.
                if (pid == 0) {
                    platform::SettingsStore other(m_strKey.c_str(), "Kestrova");
                    platform::ProfileEntries entries;
                    for (std::size_t i = 0; i < row.storedMeanwhile.size(); ++i)
                        entries.emplace_back("File" + std::to_string(i + 1), row.storedMeanwhile[i]);
                    ::_exit(other.UpdateSection(kSection, [&](const platform::ProfileEntries&) { return entries; }) ? 0 : 1);
                }
                int nStatus = 0;
                // Waiting puts the other instance's write wholly before WriteList, so the merge
                // has a fixed outcome.
                ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
                ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the other instance stored its list";
            }
            EXPECT_TRUE(list.WriteList());
            // WriteList also changes the list in memory: entries from the other instance show up
            // without another ReadList.
            EXPECT_EQ(Entries(list), row.expected) << "the list shows what was written";
        }
        EXPECT_EQ(ReadBack(), row.expected);
    }
    }
}

TEST_F(RecentFileListTest, ReadOnlyConfigurationIsReadButNotWritten) {
    WriteSettings("[Recent%20File%20List]\nFile1=" + File("a") + "\n");
    // The permissions go only after the content is written. Without write permission on the folder
    // no new file can be put in place of the old one either; the execute bit stays so that the
    // file can still be opened.
    fs::permissions(SettingsFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(SettingsFile(), fs::perms::owner_read);
    // Root too: a file without write permission is read-only for everyone.
    const std::string strBefore = ReadSettings();
    platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
    CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
    list.ReadList();
    EXPECT_EQ(Entries(list), std::vector<std::string>{File("a")});
    list.Add(File("b"));
    EXPECT_FALSE(list.WriteList());
    // A failed write does not undo the addition: b stays listed for this run, while the file keeps
    // only a.
    EXPECT_EQ(Entries(list), (std::vector<std::string>{File("b"), File("a")}));
    EXPECT_EQ(ReadBack(), std::vector<std::string>{File("a")});
    EXPECT_EQ(ReadSettings(), strBefore);
    EXPECT_NE(store.WriteFailure().find("読み取り専用"), std::string::npos) << store.WriteFailure();
}

// A path keeps its exact bytes through the store, whatever its encoding:
// read back it names the same file, so it is listed once, and removing it
// removes nothing else.
TEST_F(RecentFileListTest, APathKeepsItsExactBytes) {
    struct Row {
        const char* name;
        std::string fileName;
        bool bStoredAsItIs;  // else as a file URL
    };
    // Valid UTF-8 is stored plainly, even with commas, quotes or a tab; other bytes need the URL
    // form. The "%41" in the third name is literal text, and reading must not turn it into "A".
    const Row rows[] = {
        {"UTF-8", "名前 (1), \"x\";y=z.txt", true},
        {"Latin-1", "caf\xe9.txt", false},
        {"bytes that are no encoding's", "\xff\xfe%41.txt", false},
        {"a UTF-8 sequence cut short", "\xe3\x81.txt", false},
        {"a control character", "tab\there.txt", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_strKey = std::string("bytes-") + std::to_string(&row - rows) + "-" + std::to_string(s_nTest);
        const std::string strPath = (m_files / row.fileName).string();
        std::ofstream(strPath) << "x";
        {
            platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
            CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
            list.Add(File("a"));
            list.Add(strPath);
            list.Add(File("b"));
            // Stores b, the path, a. Adding the path again and writing once more makes the merge
            // compare it with its stored form; if the two did not match, the file would be listed
            // twice.
            ASSERT_TRUE(list.WriteList());
            // The next write reads the stored list back and merges with it.
            list.Add(strPath);
            ASSERT_TRUE(list.WriteList());
            EXPECT_EQ(Entries(list), (std::vector<std::string>{strPath, File("b"), File("a")}));
        }
        const std::string strStored =
            platform::SettingsStore(m_strKey.c_str(), "Kestrova").Value(kSection, "File1").value_or("");
        EXPECT_EQ(strStored == strPath, row.bStoredAsItIs) << strStored;
        EXPECT_EQ(strStored.starts_with("file:///"), !row.bStoredAsItIs) << strStored;
        EXPECT_EQ(ReadBack(), (std::vector<std::string>{strPath, File("b"), File("a")}));
        {
            // The file could not be opened: its entry goes, and only it.
            platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
            CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
            list.ReadList();
            // The path is the first entry. The merge in WriteList must recognise it in the stored
            // list, or the removed entry would come back from there.
            list.Remove(0);
            ASSERT_TRUE(list.WriteList());
        }
        EXPECT_EQ(ReadBack(), (std::vector<std::string>{File("b"), File("a")}));
    }
}

TEST_F(RecentFileListTest, AnEmptiedListStillLeavesTheFileItsOtherSettings) {
    WriteSettings("[Other]\nkey=kept\n[Recent%20File%20List]\nFile1=" + File("a") + "\n");
    {
        platform::SettingsStore store(m_strKey.c_str(), "Kestrova");
        CRecentFileList list(kFirstCommand, kSection, "File%d", 4, &store);
        list.ReadList();
        list.Remove(0);
        ASSERT_TRUE(list.WriteList());
        EXPECT_EQ(store.Value("Other", "key"), "kept");
    }
    // The section's header stays although it has no entries left, and the other section keeps its
    // value.
    EXPECT_EQ(ReadSettings(), "[Other]\nkey=kept\n\n[Recent%20File%20List]\n");
    EXPECT_EQ(ReadBack(), std::vector<std::string>{});
}

TEST_F(RecentFileListTest, WithoutAStoreNothingIsKept) {
    CRecentFileList list(kFirstCommand, kSection, "File%d", 4, nullptr);
    list.Add(File("a"));
    EXPECT_FALSE(list.WriteList());
    // Reading without a store empties the list, so the entry added above is gone.
    list.ReadList();
    EXPECT_EQ(list.GetSize(), 0);
}

}  // namespace
