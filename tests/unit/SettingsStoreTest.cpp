// The per-user settings store when its path holds something other than a
// settings file: start-up goes on with the defaults and one message, and
// nothing is written to, through or over what is there. Writing replaces
// the file as a whole.
#include <CRecentFileList.h>
#include <CWinApp.h>
#include <start/QtBackend.h>
#include <settings/SettingsStore.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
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

std::vector<std::string> FolderNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A file or folder without write permission is read-only for every user,
// root included, and a write there fails with the reason and changes
// nothing; a file that is rewritten keeps its mode. Once the folder can be
// written again, the next write goes through.
TEST_F(SettingsStoreTest, PermissionsAreKeptAndHonouredByEveryUser) {
    struct Row {
        const char* name;
        fs::perms fileMode;
        fs::perms folderMode;
        bool bWritten;
    };
    using fs::perms;
    const Row rows[] = {
        {"a read-only file", perms::owner_read | perms::group_read | perms::others_read, perms::owner_all, false},
        {"a file of the owner's and the group's", perms::owner_read | perms::owner_write | perms::group_read,
         perms::owner_all, true},
        {"a read-only folder", perms::owner_read | perms::owner_write, perms::owner_read | perms::owner_exec, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveCase();
        NewCase();
        std::ofstream(SettingsFile()) << "[s]\nk=stored\n[other]\nx=1\n";
        fs::permissions(SettingsFile(), row.fileMode);
        fs::permissions(m_dir, row.folderMode);
        const std::string strBefore = ReadText(SettingsFile());
        platform::SettingsStore store(m_strKey.c_str(), kApp);
        EXPECT_EQ(store.Value("s", "k"), "stored");
        EXPECT_EQ(store.WriteValue("s", "k", "new"), row.bWritten);
        EXPECT_EQ(fs::status(SettingsFile()).permissions(), row.fileMode);
        if (row.bWritten) {
            EXPECT_EQ(store.WriteFailure(), "");
            EXPECT_EQ(ReadText(SettingsFile()), "[s]\nk=new\n\n[other]\nx=1\n");
        } else {
            EXPECT_NE(store.WriteFailure().find("読み取り専用です。"), std::string::npos) << store.WriteFailure();
            EXPECT_EQ(ReadText(SettingsFile()), strBefore);
        }
        EXPECT_EQ(FolderNames(m_dir), std::vector<std::string>{"Kestrova.ini"});
        fs::permissions(m_dir, perms::owner_all);
        fs::permissions(SettingsFile(), row.fileMode | perms::owner_write);
        EXPECT_TRUE(store.WriteValue("s", "k", "later")) << "tried again: " << store.WriteFailure();
        EXPECT_EQ(store.WriteFailure(), "");
    }
}

// A write that fails half-way (here at the file size limit, as on a full
// disk) leaves the file as it was and no temporary file behind.
TEST_F(SettingsStoreTest, AFailedWriteLeavesTheFileAsItWas) {
    std::ofstream(SettingsFile()) << "[s]\nk=stored\n";
    const std::string strBefore = ReadText(SettingsFile());
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        platform::SettingsStore store(m_strKey.c_str(), kApp);
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool bWritten = store.WriteValue("s", "k", std::string(4096, 'x').c_str());
        const bool bToldWhy = store.WriteFailure().find("ファイルが大きすぎます。") != std::string::npos;
        ::_exit(!bWritten && bToldWhy ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << "the write failed and said why";
    EXPECT_EQ(ReadText(SettingsFile()), strBefore);
    EXPECT_EQ(FolderNames(m_dir), std::vector<std::string>{"Kestrova.ini"});
}

// Where the settings go, from XDG_CONFIG_HOME and HOME: a relative value is
// ignored, and with no usable home nothing is kept and nothing is made.
TEST_F(SettingsStoreTest, TheConfigurationHomeFollowsTheBaseDirectoryRules) {
    const fs::path base = ConfigHome() / ("base-" + m_strKey);
    const fs::path home = base / "home";
    fs::create_directories(home);
    const std::string strConfig = ConfigHome().string();
    struct Row {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;  // empty: none
        const char* why;
    };
    const Row rows[] = {
        {"XDG_CONFIG_HOME", strConfig, home.string(), strConfig, ""},
        {"HOME", std::nullopt, home.string(), home.string() + "/.config", ""},
        {"a relative XDG_CONFIG_HOME is ignored", "relative/config", home.string(), home.string() + "/.config", ""},
        {"neither", std::nullopt, std::nullopt, "", "HOME も XDG_CONFIG_HOME もありません"},
        {"an empty HOME", "", "", "", "HOME も XDG_CONFIG_HOME もありません"},
        {"a HOME that is not there", std::nullopt, (base / "nonexistent/home").string(), "", "がありません"},
        {"a relative HOME", "relative", "home", "", "絶対パスではありません"},
    };
    const auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    };
    const char* pszHome = std::getenv("HOME");
    const std::optional<std::string> savedHome = pszHome ? std::optional<std::string>(pszHome) : std::nullopt;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        set("XDG_CONFIG_HOME", row.xdg);
        set("HOME", row.home);
        std::string strWhy;
        EXPECT_EQ(platform::SettingsStore::ConfigHome(strWhy), row.expected);
        EXPECT_NE(strWhy.find(row.why), std::string::npos) << strWhy;
        std::unique_ptr<platform::SettingsStore> pStore;
        const std::string strMessage =
            CaptureStderr([&] { pStore = std::make_unique<platform::SettingsStore>(m_strKey.c_str(), kApp); });
        EXPECT_EQ(pStore->IsUsable(), !row.expected.empty());
        if (row.expected.empty()) {
            EXPECT_NE(strMessage.find("設定は保存されません"), std::string::npos) << strMessage;
            EXPECT_FALSE(pStore->WriteValue("s", "k", "v"));
        }
    }
    set("XDG_CONFIG_HOME", strConfig);
    set("HOME", savedHome);
    EXPECT_EQ(FolderNames(base), std::vector<std::string>{"home"}) << "no home was made";
    EXPECT_EQ(FolderNames(home), std::vector<std::string>{}) << "nothing was written";
}

}  // namespace
