// Opening files for documents: regular files only, nothing may block, and
// creating for writing truncates.
#include <CFile.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exercises CFile on real files in a temporary directory made anew for each test and removed after
// it. The cases prepare files, a FIFO, directories and a link with the standard library and POSIX
// calls, then open them by path through CFile, for reading or for creating. A refused open has to
// return false and leave an error text as well. The last case uses CFile in both directions,
// writing through one object and reading through a second.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testsupport::MakeTempDir("kestrova-file");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights come back first, since a directory without them could not be emptied. The
        // error code keeps a failed clean-up from throwing.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    std::string WriteFile(const char* name, const std::string& content) const {
        // The stream is a temporary that closes at the end of this statement, so the content is in
        // the file before the path is returned.
        std::ofstream(Path(name), std::ios::binary) << content;
        return Path(name);
    }

    fs::path m_dir;
};

TEST_F(FileTest, ReadingAcceptsOnlyRegularFiles) {
    const std::string strRegular = WriteFile("regular", "any content\n");
    const std::string strEmpty = WriteFile("empty", "");
    const std::string strFifo = Path("fifo");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    fs::create_directory(Path("dir"));
    fs::create_symlink(strRegular, Path("link"));

    struct Row {
        const char* name;
        std::string path;
        bool opens;
    };
    const Row rows[] = {
        {"regular file", strRegular, true},
        {"empty file", strEmpty, true},
        {"symbolic link to a file", Path("link"), true},
        {"missing", Path("missing"), false},
        {"directory", Path("dir"), false},
        {"FIFO (would block a plain open)", strFifo, false},
        {"character device", "/dev/null", false},
        {"below a file", strRegular + "/x", false},
        {"empty name", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto start = std::chrono::steady_clock::now();
        CFile file;
        std::string strError;
        EXPECT_EQ(file.Open(row.path.c_str(), CFile::modeRead, &strError), row.opens) << strError;
        EXPECT_EQ(file.IsOpen(), row.opens);
        // The error text must be empty exactly when the open succeeds, so a stray message on
        // success fails too.
        EXPECT_EQ(strError.empty(), row.opens) << strError;
        // The FIFO has no writer, so a blocking open would wait for one. This limit catches an
        // open that is slow to return; one that never returned would hang the test here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
}

TEST_F(FileTest, ReadingAFileWithoutPermissionFails) {
    const std::string strPath = WriteFile("secret", "x");
    ASSERT_EQ(::chmod(strPath.c_str(), 0), 0);
    // Mode bits do not bind root, so the refusal cannot be provoked for that user.
    if (::access(strPath.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads files without read permission (root)";
    CFile file;
    std::string strError;
    EXPECT_FALSE(file.Open(strPath.c_str(), CFile::modeRead, &strError));
    EXPECT_FALSE(strError.empty());
}

TEST_F(FileTest, CreatingTruncatesOrCreates) {
    const std::string strExisting = WriteFile("existing", "old content that must go");
    for (const std::string& strPath : {strExisting, Path("new")}) {
        SCOPED_TRACE(strPath);
        CFile file;
        ASSERT_TRUE(file.Open(strPath.c_str(), CFile::modeWrite | CFile::modeCreate));
        EXPECT_TRUE(file.Close());
        // The existing file held 24 bytes before the open and nothing was written, so a size of 0
        // proves the truncation.
        EXPECT_EQ(fs::file_size(strPath), 0u);
    }
}

TEST_F(FileTest, CreatingRefusesWhatIsNotARegularFile) {
    const std::string strFifo = Path("fifo");
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    fs::create_directory(Path("dir"));
    const std::string rows[] = {strFifo, Path("dir"), Path("no-such-dir/file"), "/dev/null"};
    for (const std::string& strPath : rows) {
        SCOPED_TRACE(strPath);
        CFile file;
        std::string strError;
        EXPECT_FALSE(file.Open(strPath.c_str(), CFile::modeWrite | CFile::modeCreate, &strError));
        EXPECT_FALSE(strError.empty());
    }
    // A refusal must also leave what was there: neither may have been replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(strFifo));
    EXPECT_TRUE(fs::is_directory(Path("dir")));
}

TEST_F(FileTest, ReadsBackWhatWasWritten) {
    const std::string strPath = Path("data");
    {
        CFile file;
        ASSERT_TRUE(file.Open(strPath.c_str(), CFile::modeWrite | CFile::modeCreate));
        ASSERT_TRUE(file.Write("abc", 3));
        ASSERT_TRUE(file.Close());
    }
    CFile file;
    ASSERT_TRUE(file.Open(strPath.c_str(), CFile::modeRead));
    char buffer[8] = {};
    // Eight bytes are asked for and three exist, so the count is short; the next read, at the end
    // of the file, gives 0.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

}  // namespace
