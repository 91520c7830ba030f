// Where the real binary keeps its settings, from the environment it is
// started with, and what it does when they cannot be written: it follows
// the base-directory rules, never makes a home, leaves a read-only file as
// it is (root too), and says once per run, in Japanese, that the recent
// files could not be saved, saving them as soon as it can.
#include <AppSettings.h>
#include <E2eSession.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::E2eSession;
using e2e::LaunchOptions;
using e2e::ReadText;
using e2e::RecentEntries;

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + part.size())) ++n;
    return n;
}

class SettingsEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testsupport::MakeTempDir("kestrova-settings-env");
        ASSERT_FALSE(m_dir.empty());
        m_a = (m_dir / "a.txt").string();
        std::ofstream(m_a) << "a\n";
    }
    void TearDown() override {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(m_dir, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(m_dir, ec);
    }
    // One run on a.txt in env, ended by closing its window; what it said.
    std::string RunOnce(std::vector<std::pair<std::string, std::string>> env,
                        const std::function<void()>& whileRunning = {}) {
        E2eSession session;
        env.emplace_back("KESTROVA_NO_DIALOGS", "1");
        if (!session.Start(LaunchOptions{.args = {m_a}, .env = env, .bPrivateConfig = false})) {
            ADD_FAILURE() << session.Error();
            return {};
        }
        const e2e::WindowId frame = session.WaitForTopLevel("a.txt - Kestrova");
        EXPECT_NE(frame, 0u) << session.Error();
        if (whileRunning) whileRunning();
        EXPECT_TRUE(session.Close(frame));
        const e2e::ExitResult exit = session.WaitForExit();
        EXPECT_EQ(exit.nExitCode, 0) << exit.err;
        return exit.err;
    }

    fs::path m_dir;
    std::string m_a;
};

TEST_F(SettingsEnvironmentTest, TheSettingsGoWhereTheBaseDirectoryRulesSayAndNoHomeIsMade) {
    const fs::path home = m_dir / "home";
    const fs::path cwd = m_dir / "cwd";
    fs::create_directories(home);
    fs::create_directories(cwd);
    const fs::path rootSettings = e2e::SettingsFile("/.config");
    const bool bRootSettingsBefore = fs::exists(rootSettings);
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;  // an empty value unsets
        fs::path settings;                                     // empty: none kept
    };
    const Row rows[] = {
        {"HOME and XDG_CONFIG_HOME unset", {{"HOME", ""}, {"XDG_CONFIG_HOME", ""}}, {}},
        {"a HOME that is not there", {{"HOME", (m_dir / "nonexistent/home").string()}, {"XDG_CONFIG_HOME", ""}}, {}},
        {"a relative XDG_CONFIG_HOME is ignored",
         {{"HOME", home.string()}, {"XDG_CONFIG_HOME", "relative-config"}},
         e2e::SettingsFile((home / ".config").string())},
    };
    const fs::path saved = fs::current_path();
    fs::current_path(cwd);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string strErr = RunOnce(row.env);
        if (row.settings.empty()) {
            EXPECT_EQ(Count(strErr, "kestrova: 設定の保存先が決まりません"), 1) << strErr;
            EXPECT_NE(strErr.find("設定は保存されません"), std::string::npos) << strErr;
        } else {
            EXPECT_EQ(RecentEntries(row.settings), std::vector<std::string>{m_a}) << strErr;
        }
    }
    fs::current_path(saved);
    EXPECT_FALSE(fs::exists(m_dir / "nonexistent")) << "no home was made";
    EXPECT_FALSE(fs::exists(cwd / "relative-config"));
    if (!bRootSettingsBefore) {
        EXPECT_FALSE(fs::exists(rootSettings)) << "nothing went to /.config";
    }
}

// A read-only file stays as it is, mode and all, for root too; a read-only
// folder keeps nothing until it can be written again, and the next write
// after that saves the list. Either way the user is told once.
TEST_F(SettingsEnvironmentTest, ASettingsFileThatCannotBeWrittenIsToldOnceAndLeftAlone) {
    const std::string b = (m_dir / "b.txt").string();
    struct Row {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        bool bWritableAgain;  // the folder is made writable while it runs
    };
    const Row rows[] = {
        {"a 0444 file", 0444, 0755, false},
        {"a read-only folder, writable again later", 0644, 0555, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path config = m_dir / ("config-" + std::to_string(&row - rows));
        const fs::path settings = e2e::SettingsFile(config.string());
        fs::create_directories(settings.parent_path());
        std::ofstream(settings) << "[Recent%20File%20List]\nFile1=" << b << "\n";
        const std::string strBefore = ReadText(settings);
        ::chmod(settings.c_str(), row.fileMode);
        ::chmod(settings.parent_path().c_str(), row.folderMode);
        const std::string strErr = RunOnce({{"XDG_CONFIG_HOME", config.string()}}, [&] {
            if (row.bWritableAgain) ::chmod(settings.parent_path().c_str(), 0755);
        });
        EXPECT_EQ(Count(strErr, "kestrova: 最近使ったファイルの一覧を保存できません。"), 1) << strErr;
        EXPECT_NE(strErr.find("は読み取り専用です。"), std::string::npos) << strErr;
        struct stat st {};
        ASSERT_EQ(::stat(settings.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.fileMode);
        if (row.bWritableAgain) {
            EXPECT_EQ(RecentEntries(settings), (std::vector<std::string>{m_a, b})) << ReadText(settings);
        } else {
            EXPECT_EQ(ReadText(settings), strBefore);
        }
    }
}

}  // namespace
