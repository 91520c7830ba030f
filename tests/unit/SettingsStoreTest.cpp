// The per-user settings store when its path holds something other than a
// settings file: start-up goes on with the defaults and one message, and
// nothing is written to, through or over what is there. Writing replaces
// the file as a whole.
#include <CRecentFileList.h>
#include <CWinApp.h>
#include <QtBackend.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kApp = "Kestrova";

// One configuration home for the binary, a key (folder) of its own per case.
const fs::path& ConfigHome() {
    static const fs::path s_home = [] {
        fs::path home = testsupport::MakeTempDir("kestrova-settings");
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        return home;
    }();
    return s_home;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What standard error receives while fn runs.
std::string CaptureStderr(const std::function<void()>& fn) {
    std::fflush(stderr);
    char szTemplate[] = "/tmp/kestrova-stderr-XXXXXX";
    const int fd = ::mkstemp(szTemplate);
    const int fdSaved = ::dup(STDERR_FILENO);
    ::dup2(fd, STDERR_FILENO);
    fn();
    std::fflush(stderr);
    ::dup2(fdSaved, STDERR_FILENO);
    ::close(fdSaved);
    ::close(fd);
    std::string text = ReadText(szTemplate);
    ::unlink(szTemplate);
    return text;
}

int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// What a path is, as far as the store could change it.
struct State {
    bool bExists = false;
    mode_t mode = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::string target;  // of a symbolic link
    bool operator==(const State&) const = default;
};

State StateOf(const fs::path& path) {
    State state;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return state;
    state.bExists = true;
    state.mode = st.st_mode;
    state.inode = st.st_ino;
    state.size = st.st_size;
    if (S_ISLNK(st.st_mode)) state.target = fs::read_symlink(path).string();
    return state;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // The application opens its store through the toolkit's backend, which
    // needs no display for that.
    void SetUp() override {
        platform::SetBackend(&m_backend);
        NewCase();
    }
    void TearDown() override {
        RemoveCase();
        platform::SetBackend(nullptr);
    }
    // A folder of its own for each case.
    void NewCase() {
        m_strKey = "case-" + std::to_string(++s_nCase);
        m_dir = ConfigHome() / m_strKey;
        fs::create_directories(m_dir);
    }
    void RemoveCase() const {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(SettingsFile(), ec))) fs::permissions(SettingsFile(), fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    fs::path SettingsFile() const { return m_dir / (std::string(kApp) + ".ini"); }

    static inline int s_nCase = 0;
    std::string m_strKey;
    fs::path m_dir;
    platform::QtBackend m_backend;
};

TEST_F(SettingsStoreTest, WhatIsNotASettingsFileIsLeftAloneWithOneMessage) {
    const bool bRoot = ::geteuid() == 0;
    // A device node of our own where we may make one: were it ever written
    // over or replaced, nothing of the system's would be.
    auto makeDevice = [&](const fs::path& path) {
        if (bRoot) return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        fs::create_symlink("/dev/null", path);
        return true;
    };
    struct Row {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be made here (skipped)
        const char* mentioned;                       // in the message, besides the path
    };
    const Row rows[] = {
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "名前付きパイプ"},
        {"directory", [](const fs::path& p) { return fs::create_directory(p); }, "フォルダー"},
        {"device", makeDevice, "デバイス"},
        {"link to a device",
         [&](const fs::path& p) {
             const fs::path device = p.parent_path() / "device";
             if (!makeDevice(device)) return false;
             fs::create_symlink(device, p);
             return true;
         },
         "デバイス"},
        {"link to a FIFO",
         [](const fs::path& p) {
             const fs::path fifo = p.parent_path() / "fifo";
             fs::create_symlink(fifo, p);
             return ::mkfifo(fifo.c_str(), 0600) == 0;
         },
         "名前付きパイプ"},
        {"dangling link", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere", p); return true; },
         "リンク先がありません"},
        {"looping link", [](const fs::path& p) { fs::create_symlink(p.filename(), p); return true; },
         "シンボリック リンクが循環"},
        {"unreadable file",
         [](const fs::path& p) {
             std::ofstream(p) << "[s]\nk=stored\n";
             fs::permissions(p, fs::perms::none);
             return ::access(p.c_str(), R_OK) != 0;  // root reads it anyway
         },
         "アクセスが拒否されました"},
        {"a 50 MB file",
         [](const fs::path& p) {
             std::ofstream(p) << "[s]\nk=stored\n";
             fs::resize_file(p, 50 * 1024 * 1024);
             return true;
         },
         "大きすぎます"},
        {"a file where its folder should be",
         [](const fs::path& p) {
             fs::remove(p.parent_path());
             std::ofstream(p.parent_path()) << "not a folder\n";
             return true;
         },
         "フォルダーでないもの"},
    };
    // A FIFO or a device would block the test for good; this ends it instead.
    ::alarm(120);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveCase();
        NewCase();
        if (!row.make(SettingsFile())) {
            std::printf("skipped here: %s\n", row.name);
            continue;
        }
        const State before = StateOf(SettingsFile());
        const State folderBefore = StateOf(m_dir);
        CWinApp app(kApp);
        const std::string strStartMessage = CaptureStderr([&] { app.SetRegistryKey(m_strKey.c_str()); });
        EXPECT_EQ(CountLines(strStartMessage), 1) << strStartMessage;
        EXPECT_EQ(strStartMessage.rfind("kestrova: ", 0), 0u) << strStartMessage;
        EXPECT_NE(strStartMessage.find(SettingsFile().string()), std::string::npos) << strStartMessage;
        EXPECT_NE(strStartMessage.find(row.mentioned), std::string::npos) << strStartMessage;

        const std::string strLater = CaptureStderr([&] {
            EXPECT_EQ(app.GetProfileString("s", "k", "default"), "default");
            EXPECT_FALSE(app.WriteProfileString("s", "k", "new"));
            app.LoadStdProfileSettings(4);
            app.AddToRecentFileList("/tmp/some-file");
            EXPECT_FALSE(app.SaveStdProfileSettings());
            EXPECT_EQ(app.GetRecentFileList()->GetSize(), 1) << "the list still works for the run";
        });
        EXPECT_EQ(strLater, "") << "one message for the run";
        EXPECT_EQ(StateOf(SettingsFile()), before) << "left exactly as it was";
        EXPECT_EQ(StateOf(m_dir), folderBefore);
    }
    ::alarm(0);
}

TEST_F(SettingsStoreTest, ASettingsFileIsUsedAlsoBehindALink) {
    const fs::path target = m_dir / "real.ini";
    std::ofstream(target) << "[s]\nk=stored\n";
    fs::create_symlink(target.filename(), SettingsFile());
    CWinApp app(kApp);
    EXPECT_EQ(CaptureStderr([&] { app.SetRegistryKey(m_strKey.c_str()); }), "");
    EXPECT_EQ(app.GetProfileString("s", "k", "default"), "stored");
    EXPECT_TRUE(app.WriteProfileString("s", "k", "new"));
    EXPECT_TRUE(fs::is_symlink(SettingsFile())) << "the link stays";
    EXPECT_NE(ReadText(target).find("k=new"), std::string::npos) << ReadText(target);
}

TEST_F(SettingsStoreTest, WritingReplacesTheFileAsAWhole) {
    CWinApp app(kApp);
    app.SetRegistryKey(m_strKey.c_str());
    ASSERT_TRUE(app.WriteProfileString("s", "k", "first"));
    const std::string strFirst = ReadText(SettingsFile());
    ASSERT_NE(strFirst.find("k=first"), std::string::npos) << strFirst;
    // A reader that has the file open while it is written: it must see the
    // old contents whole, never a truncated or half-written file.
    const int fd = ::open(SettingsFile().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(app.WriteProfileString("s", "k", "second"));
    std::string strSeen(4096, '\0');
    const ssize_t n = ::pread(fd, strSeen.data(), strSeen.size(), 0);
    ::close(fd);
    ASSERT_GE(n, 0);
    strSeen.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(strSeen, strFirst);
    EXPECT_NE(ReadText(SettingsFile()).find("k=second"), std::string::npos);
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Kestrova.ini"}) << "no temporary or lock file is left behind";
}

// Other instances read the file again only when its size or its time of
// change (to the millisecond) differs from what they read; a write within
// the same tick of the file system's clock as the one before, of the same
// size, would go unseen. So each write moves the time on. The time a write
// "in the same tick" would find is made here by setting it ahead.
TEST_F(SettingsStoreTest, EachWriteLeavesALaterModificationTime) {
    CWinApp app(kApp);
    app.SetRegistryKey(m_strKey.c_str());
    ASSERT_TRUE(app.WriteProfileString("s", "k", "one"));
    const fs::file_time_type ahead = fs::last_write_time(SettingsFile()) + std::chrono::seconds(30);
    fs::last_write_time(SettingsFile(), ahead);
    ASSERT_TRUE(app.WriteProfileString("s", "k", "two"));
    const auto inMilliseconds = [](fs::file_time_type t) {
        return std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch()).count();
    };
    EXPECT_GT(inMilliseconds(fs::last_write_time(SettingsFile())), inMilliseconds(ahead));
    CWinApp next(kApp);
    next.SetRegistryKey(m_strKey.c_str());
    EXPECT_EQ(next.GetProfileString("s", "k"), "two");
}

}  // namespace
