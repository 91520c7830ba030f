// The real binary started the way launchers, service managers and shells
// may start it: with standard descriptors closed, and under resource limits
// (ulimit) too low to start or just enough.
#include <AppSettings.h>
#include <E2eSession.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::E2eSession;
using e2e::ExitResult;
using e2e::LaunchOptions;

// The sanitizer build, whose runtime reserves terabytes of address space.
constexpr bool kSanitized = KESTROVA_SANITIZED;

const std::pair<std::string, std::string> kCloseAfterFirstFrame{"KESTROVA_FIRST_FRAME", "close"};

LaunchOptions::Limit Both(int nResource, unsigned long long nValue) { return {nResource, nValue, nValue}; }
LaunchOptions::Limit AddressSpaceKib(unsigned long long nKib) { return Both(RLIMIT_AS, nKib * 1024); }

// A configuration home whose settings file is too big to read: every start
// says so on standard error, and goes on.
fs::path ConfigHomeWithOversizedSettings() {
    const fs::path home = testsupport::MakeTempDir("kestrova-start-environment");
    const fs::path settings = e2e::SettingsFile(home.string());
    fs::create_directories(settings.parent_path());
    std::ofstream(settings) << "[Recent%20File%20List]\nFile1=/tmp/x\n";
    fs::resize_file(settings, 2 * 1024 * 1024);
    return home;
}

// With a standard descriptor closed, whatever the process opened next used
// to take it: the signal pipe, so that a line on standard error read as a
// signal to end, or the display's connection, into which that line went.
TEST(StartEnvironmentTest, ClosedStandardDescriptorsTakeNothingTheRunNeeds) {
    const fs::path home = ConfigHomeWithOversizedSettings();
    ASSERT_FALSE(home.empty());
    const std::vector<std::vector<int>> rows = {{0}, {1}, {2}, {0, 1}, {0, 2}, {1, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : rows) {
        std::string name = "closed:";
        for (const int fd : closed) name += " " + std::to_string(fd);
        SCOPED_TRACE(name);
        E2eSession session;
        ASSERT_TRUE(session.Start(
            {.env = {{"XDG_CONFIG_HOME", home.string()}}, .bPrivateConfig = false, .closedDescriptors = closed}))
            << session.Error();
        const e2e::WindowId frame = session.WaitForTopLevel("Kestrova", std::chrono::seconds(15));
        EXPECT_NE(frame, 0u) << "the main window appears";
        EXPECT_EQ(session.WindowName(frame), "無題 - Kestrova");
        // The settings notice has been written by now; a run it ended
        // would be gone a moment later.
        EXPECT_FALSE(session.WaitUntil([&] { return !session.IsRunning(); }, std::chrono::milliseconds(500)))
            << "a line on standard error ended the run";
        EXPECT_TRUE(session.Signal(SIGTERM)) << "still running";
        const ExitResult exit = session.WaitForExit(std::chrono::seconds(10));
        EXPECT_TRUE(exit.bExited) << "SIGTERM ends the run";
        EXPECT_EQ(exit.nSignal, 0);
        EXPECT_EQ(exit.nExitCode, 0) << exit.err;
        const bool bStderrOpen = std::find(closed.begin(), closed.end(), 2) == closed.end();
        EXPECT_EQ(exit.err.find("設定ファイルとしては大きすぎます") != std::string::npos, bStderrOpen) << exit.err;
    }
}

// Too little to start: the run ends at once with one line saying which,
// never in a hang, an abort or a crash inside a library.
TEST(StartEnvironmentTest, LimitsTooLowEndTheStartWithTheReason) {
    struct Row {
        const char* name;
        std::vector<LaunchOptions::Limit> limits;
        std::vector<std::string> said;
        // The sanitizer's runtime starts under it (it reserves terabytes of
        // address space, and needs descriptors of its own, before main).
        bool bSanitizerStarts;
    };
    const std::vector<std::string> kMemory = {"kestrova: メモリが足りないため起動できません", "ulimit -v"};
    const std::vector<std::string> kDescriptors = {"kestrova: ファイル記述子が足りないため起動できません", "ulimit -n"};
    const Row rows[] = {
        // Stuck for good in the toolkit's bus start-up.
        {"ulimit -v 100000", {AddressSpaceKib(100000)}, kMemory, false},
        // Stuck in the view's first frame, or a crash in the driver.
        {"ulimit -v 600000", {AddressSpaceKib(600000)}, kMemory, false},
        // Also taken for a missing display, or a hang once the driver's
        // threads cannot all start.
        {"ulimit -d 300000", {Both(RLIMIT_DATA, 300000ull * 1024)}, {kMemory[0], "ulimit -d"}, false},
        // A soft memory limit is the user's word as much as a hard one.
        {"ulimit -S -v 600000", {{RLIMIT_AS, 600000ull * 1024, RLIM_INFINITY}}, kMemory, false},
        // GLib's abort (SIGTRAP) when its wake-up pipe cannot be made.
        {"ulimit -n 8", {Both(RLIMIT_NOFILE, 8)}, kDescriptors, true},
        // Taken for a missing display.
        {"ulimit -n 5", {Both(RLIMIT_NOFILE, 5)}, kDescriptors, false},
        {"ulimit -n 16", {Both(RLIMIT_NOFILE, 16)}, kDescriptors, true},
        {"ulimit -v 600000 -n 8", {AddressSpaceKib(600000), Both(RLIMIT_NOFILE, 8)}, {"ulimit -v", "ulimit -n"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (kSanitized && !row.bSanitizerStarts) continue;
        E2eSession session;
        ASSERT_TRUE(session.Start({.env = {kCloseAfterFirstFrame}, .limits = row.limits})) << session.Error();
        const ExitResult exit = session.WaitForExit(std::chrono::seconds(5));
        EXPECT_TRUE(exit.bExited) << "ends within seconds";
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_EQ(exit.nExitCode, 1) << exit.err;
        EXPECT_EQ(exit.err.rfind("kestrova: ", 0), 0u) << exit.err;
        for (const std::string& said : row.said) EXPECT_NE(exit.err.find(said), std::string::npos) << exit.err;
        EXPECT_EQ(exit.out, "");
    }
}

// What a refused start says it needs: the number after "少なくとも".
unsigned long long NeededFor(const LaunchOptions::Limit& tooLow) {
    E2eSession session;
    if (!session.Start({.limits = {tooLow}})) return 0;
    const ExitResult exit = session.WaitForExit(std::chrono::seconds(5));
    const std::size_t nAt = exit.err.find("少なくとも ");
    return nAt == std::string::npos
               ? 0
               : std::strtoull(exit.err.c_str() + nAt + std::string("少なくとも ").size(), nullptr, 10);
}

// Where the start goes on, it must get through: a limit the refusal
// accepts, or one above it, shows the view and ends cleanly, never hangs
// or crashes in a library that ran short.
TEST(StartEnvironmentTest, LimitsThatLeaveEnoughShowTheViewAndEndCleanly) {
    const unsigned long long nDescriptors = NeededFor(Both(RLIMIT_NOFILE, 8));
    ASSERT_GT(nDescriptors, 8u);
    struct Row {
        std::string name;
        std::vector<LaunchOptions::Limit> limits;
    };
    std::vector<Row> rows = {
        {"ulimit -n at what the start asks for", {Both(RLIMIT_NOFILE, nDescriptors)}},
        // A soft limit below it is raised as far as the hard one allows.
        {"ulimit -S -n 8 under a hard limit of 4096", {{RLIMIT_NOFILE, 8, 4096}}},
    };
    if (!kSanitized) {
        const unsigned long long nKib = NeededFor(AddressSpaceKib(100000));
        ASSERT_GT(nKib, 100000u);
        for (const unsigned long long nValue : {nKib, nKib + nKib / 4, nKib * 3 / 2, nKib * 2, nKib * 3}) {
            rows.push_back({"ulimit -v " + std::to_string(nValue), {AddressSpaceKib(nValue)}});
        }
        EXPECT_EQ(NeededFor(Both(RLIMIT_DATA, 100000ull * 1024)), nKib);
        for (const unsigned long long nValue : {nKib, nKib * 2}) {
            rows.push_back({"ulimit -d " + std::to_string(nValue), {Both(RLIMIT_DATA, nValue * 1024)}});
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        E2eSession session;
        ASSERT_TRUE(session.Start({.env = {kCloseAfterFirstFrame}, .limits = row.limits})) << session.Error();
        const ExitResult exit = session.WaitForExit(std::chrono::seconds(20));
        EXPECT_TRUE(exit.bExited) << "start-up must not hang";
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_EQ(exit.nExitCode, 0) << exit.err;
        EXPECT_EQ(exit.err.find("少なくとも"), std::string::npos) << exit.err;
        EXPECT_NE(exit.out.find("first-frame"), std::string::npos) << "the view was drawn";
    }
}

}  // namespace
