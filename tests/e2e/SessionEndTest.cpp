// How runs of the real binary end, and what the recent-file list keeps:
// two instances side by side, the signals a logout, kill or Ctrl+C sends,
// and ends that leave no chance to store anything (SIGKILL, the display
// going away).
#include <AppSettings.h>
#include <E2eSession.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::E2eSession;
using e2e::ExitResult;
using e2e::LaunchOptions;
using e2e::ReadText;
using e2e::RecentEntries;

const std::pair<std::string, std::string> kNoDialogs{"KESTROVA_NO_DIALOGS", "1"};

class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_files = testsupport::MakeTempDir("kestrova-session-end");
        ASSERT_FALSE(m_files.empty());
        m_a = File("a.txt");
        m_b = File("b.txt");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_files, ec);
    }
    std::string File(const char* name) const {
        std::ofstream(m_files / name) << name << '\n';
        return (m_files / name).string();
    }
    // Starts the binary on file in session, with the settings of configHome
    // (the session's own when empty), and waits for its main window.
    // Dialogs are suppressed unless bDialogs.
    e2e::WindowId StartOn(E2eSession& session, const std::string& file, const std::string& configHome = {},
                          std::vector<int> ignoredSignals = {}, bool bDialogs = false) {
        LaunchOptions options{.args = {file}, .ignoredSignals = std::move(ignoredSignals)};
        if (!bDialogs) options.env.push_back(kNoDialogs);
        if (!configHome.empty()) {
            options.bPrivateConfig = false;
            options.env.emplace_back("XDG_CONFIG_HOME", configHome);
        }
        if (!session.Start(options)) {
            ADD_FAILURE() << session.Error();
            return 0;
        }
        const e2e::WindowId frame = session.WaitForTopLevel(fs::path(file).filename().string() + " - Kestrova");
        EXPECT_NE(frame, 0u) << session.Error();
        return frame;
    }

    fs::path m_files;
    std::string m_a;
    std::string m_b;
};

// A opens a.txt, B opens b.txt, A ends, then B: both files stay listed,
// the last to end first.
TEST_F(SessionEndTest, TwoInstancesKeepEachOthersRecentFiles) {
    E2eSession first;
    E2eSession second;
    const e2e::WindowId frameA = StartOn(first, m_a);
    ASSERT_NE(frameA, 0u);
    const fs::path settings = e2e::SettingsFile(first.ConfigHome());
    EXPECT_EQ(RecentEntries(settings), std::vector<std::string>{m_a}) << "stored as soon as it was opened";
    const e2e::WindowId frameB = StartOn(second, m_b, first.ConfigHome());
    ASSERT_NE(frameB, 0u);
    EXPECT_EQ(RecentEntries(settings), (std::vector<std::string>{m_b, m_a}));

    ASSERT_TRUE(first.Close(frameA));
    EXPECT_EQ(first.WaitForExit().nExitCode, 0);
    ASSERT_TRUE(second.Close(frameB));
    EXPECT_EQ(second.WaitForExit().nExitCode, 0);
    EXPECT_EQ(RecentEntries(settings), (std::vector<std::string>{m_b, m_a})) << ReadText(settings);
}

// A signal ends the run through the Exit command's path, with its store of
// the list: A, signalled while B runs, puts its own file first again.
TEST_F(SessionEndTest, ASignalToEndRunsTheExitCommandsPath) {
    struct Row {
        const char* name;
        int nSignal;
        int nExitCode;
    };
    // SIGHUP (the terminal or the session going away) ends the run as
    // orderly as the others, so it ends with 0 as well.
    const Row rows[] = {
        {"SIGTERM", SIGTERM, 0},
        {"SIGINT", SIGINT, 0},
        {"SIGHUP", SIGHUP, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        E2eSession first;
        E2eSession second;
        ASSERT_NE(StartOn(first, m_a), 0u);
        ASSERT_NE(StartOn(second, m_b, first.ConfigHome()), 0u);
        const fs::path settings = e2e::SettingsFile(first.ConfigHome());
        ASSERT_EQ(RecentEntries(settings), (std::vector<std::string>{m_b, m_a}));
        ASSERT_TRUE(first.Signal(row.nSignal));
        const ExitResult exit = first.WaitForExit();
        EXPECT_TRUE(exit.bExited);
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_EQ(exit.nExitCode, row.nExitCode) << exit.err;
        EXPECT_EQ(RecentEntries(settings), (std::vector<std::string>{m_a, m_b})) << ReadText(settings);
        EXPECT_TRUE(second.IsRunning());
    }
}

// The signal comes while a modal dialog runs its own loop: the main window
// goes from under it, and the run still ends the orderly way.
TEST_F(SessionEndTest, ASignalWhileAModalDialogIsOpenEndsTheRunTheSameWay) {
    struct Row {
        const char* name;
        e2e::KeySymbol menu;
        e2e::KeySymbol item;
        const char* title;
    };
    const Row rows[] = {
        {"the About box", XK_h, XK_a, "バージョン情報 Kestrova"},
        {"the Save As file dialog", XK_f, XK_a, "名前を付けて保存"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        E2eSession session;
        const e2e::WindowId frame = StartOn(session, m_a, {}, {}, true);
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(session.OpenMenu(frame, row.menu)) << "the menu did not open";
        session.KeyTap(row.item);
        ASSERT_NE(session.WaitForTopLevel(row.title), 0u) << session.Error();
        ASSERT_TRUE(session.Signal(SIGTERM));
        const ExitResult exit = session.WaitForExit();
        EXPECT_TRUE(exit.bExited);
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_EQ(exit.nExitCode, 0) << exit.err;
        EXPECT_EQ(RecentEntries(e2e::SettingsFile(session.ConfigHome())), std::vector<std::string>{m_a});
    }
}

// nohup and shells' background jobs start a program with a signal ignored:
// that is meant, and stays so.
TEST_F(SessionEndTest, ASignalIgnoredAtStartStaysIgnored) {
    E2eSession session;
    const e2e::WindowId frame = StartOn(session, m_a, {}, {SIGHUP});
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(session.Signal(SIGHUP));
    // Still there and still answering well after the signal: a menu opens,
    // closes and opens again (a run that took the signal would be gone).
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(session.OpenMenu(frame, XK_h)) << "the Help menu did not open";
        session.KeyTap(XK_Escape);
    }
    EXPECT_TRUE(session.IsRunning());
    ASSERT_TRUE(session.Signal(SIGTERM));
    const ExitResult exit = session.WaitForExit();
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
}

// Ends that give the run no chance to store anything lose nothing either:
// the list was stored when it changed.
TEST_F(SessionEndTest, AnEndWithoutWarningLosesNoRecentFile) {
    struct Row {
        const char* name;
        std::function<void(E2eSession&)> end;
        int nSignal;  // that ends the run
    };
    const Row rows[] = {
        {"SIGKILL", [](E2eSession& s) { s.Signal(SIGKILL); }, SIGKILL},
        // The process then ends itself (DisplayLossTest); it must not crash on the way.
        {"the display goes away", [](E2eSession& s) { s.KillServer(); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        E2eSession session;
        ASSERT_NE(StartOn(session, m_a), 0u);
        row.end(session);
        const ExitResult exit = session.WaitForExit();
        EXPECT_TRUE(exit.bExited);
        EXPECT_EQ(exit.nSignal, row.nSignal) << exit.err;
        EXPECT_EQ(exit.err.find("Sanitizer"), std::string::npos) << exit.err;
        EXPECT_EQ(RecentEntries(e2e::SettingsFile(session.ConfigHome())), std::vector<std::string>{m_a});
    }
}

// A file whose name is not UTF-8 keeps its entry's exact bytes: opened
// again it is listed once, and once it has gone, choosing it removes its
// entry and nothing else.
TEST_F(SessionEndTest, ANameThatIsNotUtf8IsListedOnceAndGoesAlone) {
    const std::string x = File("\xff\xfe.txt");
    // Its title shows the name decoded, not its bytes.
    const auto openX = [&](E2eSession& session, const std::string& config) {
        LaunchOptions options{.args = {x}, .env = {kNoDialogs}};
        if (!config.empty()) {
            options.bPrivateConfig = false;
            options.env.emplace_back("XDG_CONFIG_HOME", config);
        }
        ASSERT_TRUE(session.Start(options)) << session.Error();
        const e2e::WindowId frame = session.WaitForTopLevel(".txt - Kestrova");
        ASSERT_NE(frame, 0u) << session.Error();
        ASSERT_TRUE(session.Close(frame));
        EXPECT_EQ(session.WaitForExit().nExitCode, 0);
    };
    E2eSession first;
    openX(first, {});
    const std::string config = first.ConfigHome();
    const fs::path settings = e2e::SettingsFile(config);
    {
        E2eSession again;
        openX(again, config);
    }
    const std::vector<std::string> stored = RecentEntries(settings);
    ASSERT_EQ(stored.size(), 1u) << ReadText(settings);
    E2eSession last;
    const e2e::WindowId frame = StartOn(last, m_b, config);
    ASSERT_NE(frame, 0u);
    ASSERT_EQ(RecentEntries(settings), (std::vector<std::string>{m_b, stored[0]}));
    fs::remove(x);
    ASSERT_TRUE(last.OpenMenu(frame, XK_f)) << "the File menu did not open";
    last.KeyTap(XK_2);
    EXPECT_TRUE(last.WaitUntil([&] { return RecentEntries(settings) == std::vector<std::string>{m_b}; }))
        << ReadText(settings);
    ASSERT_TRUE(last.Close(frame));
    const ExitResult exit = last.WaitForExit();
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
    EXPECT_NE(exit.err.find("ファイルが見つかりません"), std::string::npos) << exit.err;
    EXPECT_EQ(RecentEntries(settings), std::vector<std::string>{m_b}) << ReadText(settings);
}

}  // namespace
