// Start-up of the real binary: the command line (no file, one readable
// file, paths that cannot be opened, the framework's switches), the
// recent-file list kept in the per-user settings across runs, and the
// About box under real keyboard input.
#include <AppSettings.h>
#include <E2eSession.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

// Runs the built program as a child process and judges it from outside: by window titles, exit
// status, stdout and stderr, and the settings file it leaves behind. The fixture's tests go
// through an E2eSession, where the server comes first, then a launch, then input or a close
// request, then the wait for exit. One session can make several runs, and the settings file under
// its configuration home is what carries the recent-file list from one to the next. The switch
// tests use no session: RunWithoutDisplay spawns the binary named by KESTROVA_BINARY with an
// edited copy of this process's environment and fills the same ExitResult.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::E2eSession;
using e2e::ExitResult;
using e2e::LaunchOptions;
using e2e::ReadText;
using e2e::RecentEntries;

// With KESTROVA_FIRST_FRAME=close a run closes its main window right after
// its first frame, through the same path as the close box.
const std::pair<std::string, std::string> kCloseAfterFirstFrame{"KESTROVA_FIRST_FRAME", "close"};
// Set where a run may have something to report and nobody is there to dismiss a box; the report is
// then looked for on stderr. The test of the message box itself leaves it out.
const std::pair<std::string, std::string> kNoDialogs{"KESTROVA_NO_DIALOGS", "1"};

// The path follows from the session's configuration home, so runs in one session share a settings
// file and a new session has a different one.
fs::path SettingsFile(const E2eSession& session) { return e2e::SettingsFile(session.ConfigHome()); }

// Gives each test a temporary folder of its own for the files it opens, so names such as "missing"
// or "one" cannot clash between tests.
class StartupTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes below an empty
    // path.
    void SetUp() override {
        m_files = testsupport::MakeTempDir("kestrova-startup");
        ASSERT_FALSE(m_files.empty());
    }
    void TearDown() override {
        // The error_code overload reports failure through ec instead of throwing, so a failed
        // clean-up does not fail the test. Symbolic links in the folder are removed themselves,
        // not followed.
        std::error_code ec;
        fs::remove_all(m_files, ec);
    }
    std::string WriteFile(const char* name, const std::string& content = "whatever it holds\n") const {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the content is in the file before the path is handed to a run. Binary mode and
        // std::string keep NUL bytes as they are.
        std::ofstream(m_files / name, std::ios::binary) << content;
        return (m_files / name).string();
    }
    // One run that closes itself after its first frame.
    ExitResult RunToFirstFrame(E2eSession& session, std::vector<std::string> args) {
        // EXPECT, not ASSERT: the fatal macros need a function returning void, and this one
        // returns the result. The session's server must already be started.
        EXPECT_TRUE(session.Launch({.args = std::move(args), .env = {kCloseAfterFirstFrame, kNoDialogs}}))
            << session.Error();
        ExitResult exit = session.WaitForExit();
        // A clean end is checked here for each caller; the result is still returned so that a test
        // can look at its output too.
        EXPECT_TRUE(exit.nSignal == 0 && exit.nExitCode == 0) << exit.err;
        return exit;
    }

    // Absolute root of the test's files; removed with all it holds in TearDown.
    fs::path m_files;
};

TEST_F(StartupTest, WithoutArgumentsShowsAnUntitledDocument) {
    E2eSession session;
    ASSERT_TRUE(session.Start()) << session.Error();
    const e2e::WindowId frame = session.WaitForTopLevel("Kestrova");
    ASSERT_NE(frame, 0u) << session.Error();
    // The wait above also accepts a title that merely contains the text, so the full title is
    // compared here.
    EXPECT_EQ(session.WindowName(frame), "無題 - Kestrova");
    ASSERT_TRUE(session.Close(frame));
    const ExitResult exit = session.WaitForExit();
    EXPECT_TRUE(exit.bExited);
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
}

TEST_F(StartupTest, AReadableFileOpensAndEntersTheRecentFileList) {
    // The length is given because the content starts with a NUL, at which a plain literal would
    // end. It counts 3 control bytes, a space and the 6 letters of "binary", which makes 10.
    const std::string strPath = WriteFile("data.bin", std::string("\0\x01\xff binary", 10));
    E2eSession session;
    ASSERT_TRUE(session.Start({.args = {strPath}})) << session.Error();
    const e2e::WindowId frame = session.WaitForTopLevel("Kestrova");
    ASSERT_NE(frame, 0u) << session.Error();
    EXPECT_EQ(session.WindowName(frame), "data.bin - Kestrova");
    ASSERT_TRUE(session.Close(frame));
    const ExitResult exit = session.WaitForExit();
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
    // Read after the process has ended, so the list is the one the run left behind.
    EXPECT_EQ(RecentEntries(SettingsFile(session)), std::vector<std::string>{strPath});
    EXPECT_EQ(fs::file_size(strPath), 10u) << "opening reads and writes nothing";
}

// The toolkit's own switches still reach it: -display names the server
// when DISPLAY names none that is there.
TEST_F(StartupTest, TheToolkitsSwitchesReachTheToolkit) {
    const std::string strPath = WriteFile("shown.txt");
    E2eSession session;
    // The server is started apart from the launch because its display name goes into the arguments
    // below.
    ASSERT_TRUE(session.StartServer()) << session.Error();
    // DISPLAY names a server that is not there, so a window can appear on the session's server
    // just if -display got through. The file path after the switches must still be taken as the
    // document.
    ASSERT_TRUE(session.Launch({.args = {"-display", session.DisplayName(), "--platform", "xcb", strPath},
                                .env = {{"DISPLAY", ":9999"}, {"QT_QPA_PLATFORM", ""}, kNoDialogs}}))
        << session.Error();
    const e2e::WindowId frame = session.WaitForTopLevel("shown.txt - Kestrova");
    ASSERT_NE(frame, 0u) << session.Error();
    ASSERT_TRUE(session.Close(frame));
    const ExitResult exit = session.WaitForExit();
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
}

TEST_F(StartupTest, APathThatCannotBeOpenedEndsStartUpWithoutAMainWindow) {
    fs::create_directory(m_files / "dir");
    const std::string strFifo = (m_files / "fifo").string();
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    // The link's target is its own name, relative to its folder, so resolving it never reaches a
    // file.
    const std::string strLoop = (m_files / "loop").string();
    fs::create_symlink("loop", strLoop);
    const std::string strSecret = WriteFile("secret");
    ::chmod(strSecret.c_str(), 0);
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string mentioned;  // in the message on stderr
    };
    // Each row is one command line that must fail. The missing path, the directory, the FIFO, the
    // device and the link differ in what opening them would do, and the message has to say which
    // argument was at fault.
    std::vector<Row> rows = {
        {"missing file", {(m_files / "missing").string()}, (m_files / "missing").string()},
        {"directory", {(m_files / "dir").string()}, (m_files / "dir").string()},
        {"FIFO (never blocks)", {strFifo}, strFifo},
        {"device", {"/dev/null"}, "/dev/null"},
        {"two paths", {WriteFile("one"), WriteFile("two")}, ""},
        {"unknown switch", {"--no-such-switch"}, "no-such-switch"},
        {"symbolic link loop", {strLoop}, "シンボリック リンクが循環"},
    };
    // Root reads files without read permission; the case then cannot fail.
    if (::access(strSecret.c_str(), R_OK) != 0) rows.push_back({"no permission", {strSecret}, strSecret});

    E2eSession session;
    ASSERT_TRUE(session.StartServer()) << session.Error();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A run that did draw a frame would leave the first-frame marker on stdout, which the last
        // check of the loop looks for.
        ASSERT_TRUE(session.Launch({.args = row.args, .env = {kNoDialogs, {"KESTROVA_FIRST_FRAME", "print"}}}))
            << session.Error();
        // Opening a FIFO for reading blocks until a writer comes, and none ever does here. The
        // limit turns such a hang into a failure of this row instead of a stuck test.
        const ExitResult exit = session.WaitForExit(std::chrono::seconds(10));
        EXPECT_TRUE(exit.bExited) << "start-up must not hang";
        EXPECT_NE(exit.nExitCode, 0);
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_NE(exit.err.find("kestrova: "), std::string::npos) << exit.err;
        EXPECT_NE(exit.err.find(row.mentioned), std::string::npos) << exit.err;
        EXPECT_EQ(exit.out.find("first-frame"), std::string::npos) << "no window may have been shown";
    }
    // The FIFO must still be one: start-up may neither replace it nor turn it into a regular file.
    EXPECT_TRUE(fs::is_fifo(strFifo));
}

TEST_F(StartupTest, StartUpFailureIsShownOnTheDisplayUntilDismissed) {
    E2eSession session;
    const std::string strMissing = (m_files / "missing").string();
    // Launched without kNoDialogs, so the failure goes to a message box and the process stays
    // alive until that box is dismissed.
    ASSERT_TRUE(session.Start({.args = {strMissing}})) << session.Error();
    const e2e::WindowId box = session.WaitForTopLevel("Kestrova");
    ASSERT_NE(box, 0u) << session.Error();
    EXPECT_EQ(session.WindowName(box), "Kestrova") << "the framework's message, not the main window";
    EXPECT_TRUE(session.IsRunning());
    // The key goes to whichever window has the focus; sent before the box has it, Return would be
    // lost and the process would wait on.
    ASSERT_TRUE(session.WaitForFocus(box));
    session.KeyTap(XK_Return);
    const ExitResult exit = session.WaitForExit(std::chrono::seconds(10));
    EXPECT_TRUE(exit.bExited);
    EXPECT_NE(exit.nExitCode, 0);
    EXPECT_NE(exit.err.find(strMissing), std::string::npos) << exit.err;
}

TEST_F(StartupTest, RecentFilesPersistAcrossRunsAtMostFourMostRecentFirst) {
    E2eSession session;
    ASSERT_TRUE(session.StartServer()) << session.Error();
    std::vector<std::string> files;
    for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) files.push_back(WriteFile(name));

    // Opening f1 and then f2 gives the list f2, f1: the newest file goes to the front.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(RunToFirstFrame(session, {files[i]}).nExitCode, 0);
    EXPECT_EQ(RecentEntries(SettingsFile(session)), (std::vector<std::string>{files[1], files[0]}));

    // A run without a file keeps the list; opening a listed file moves it up.
    EXPECT_EQ(RunToFirstFrame(session, {}).nExitCode, 0);
    EXPECT_EQ(RunToFirstFrame(session, {files[0]}).nExitCode, 0);
    EXPECT_EQ(RecentEntries(SettingsFile(session)), (std::vector<std::string>{files[0], files[1]}));

    // Starting from f1, f2, opening f3, f4 and f5 in turn would make f5, f4, f3, f1, f2. The list
    // holds four, so f2, the one opened longest ago, drops off. Had reopening f1 not moved it up,
    // f1 would have been lost instead.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(RunToFirstFrame(session, {files[i]}).nExitCode, 0);
    EXPECT_EQ(RecentEntries(SettingsFile(session)),
              (std::vector<std::string>{files[4], files[3], files[2], files[0]}));
}

TEST_F(StartupTest, AHandEditedSettingsFileIsToleratedAndTidiedUp) {
    E2eSession session;
    ASSERT_TRUE(session.StartServer()) << session.Error();
    std::vector<std::string> files;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) files.push_back(WriteFile(name));
    // No run has been made in this session yet, so the folder for the settings file may not exist,
    // and ofstream does not create folders.
    fs::create_directories(SettingsFile(session).parent_path());
    // Mixes lines that are no settings at all with a real section holding an empty entry, a
    // relative path, the same file twice and an unclosed section header. Four usable lines remain
    // for File2, File4, File5 and File6, so adding the opened file also presses on the limit of
    // four.
    std::ofstream(SettingsFile(session), std::ios::binary)
        << "\x01\x02 garbage\nno equals sign\n[Other]\nx=1\n[Recent%20File%20List]\nFile1=\nFile2=" << files[0]
        << "\nFile3=relative/path\nFile4=" << files[0] << "\nFile5=" << files[1] << "\nFile6=" << files[2]
        << "\n[broken\n";
    EXPECT_EQ(RunToFirstFrame(session, {files[5]}).nExitCode, 0);
    const std::vector<std::string> entries = RecentEntries(SettingsFile(session));
    // Fatal, because the next line reads the first element.
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], files[5]);
    EXPECT_LE(entries.size(), 4u);
    for (const std::string& entry : entries) EXPECT_FALSE(entry.empty() || entry[0] != '/') << entry;
}

// Whatever the settings path holds, the real binary starts at once with the
// defaults, says once why on stderr, and leaves what is there as it was.
TEST_F(StartupTest, WhateverTheSettingsPathHoldsStartUpGoesOnAndLeavesItAlone) {
    // Root may make device nodes but also reads files whatever their mode. Both facts change how
    // the rows below are set up.
    const bool bRoot = ::geteuid() == 0;
    // Our own device node where we may make one, so nothing of the system's
    // is at stake; else a link to the system's.
    auto makeDevice = [bRoot](const fs::path& p, unsigned nMinor, const char* pszSystems) {
        // Major 1 is the Linux memory device group, and the minor number picks the device in it: 3
        // for the null device, 5 for the zero device. Without root the row falls back to a
        // symbolic link, which start-up meets as a link to a device.
        if (bRoot) return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, nMinor)) == 0;
        fs::create_symlink(pszSystems, p);
        return true;
    };
    // One thing to put at the settings path. The make function gets the full path, whose parent
    // folder exists and where nothing may be in the way.
    struct Row {
        const char* name;
        std::function<bool(const fs::path&)> make;  // false: cannot be made here (skipped)
        bool bAsOtherUser = false;  // root reads any file: the run is made as nobody then
    };
    // The rows cover kinds that block on opening (FIFO), never end on reading (zero device),
    // cannot be resolved (dangling and looping links), cannot be read, or are far too large.
    const Row rows[] = {
        {"FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"directory", [](const fs::path& p) { return fs::create_directory(p); }},
        {"device", [&](const fs::path& p) { return makeDevice(p, 3, "/dev/null"); }},
        // Read, it never ends.
        {"device like /dev/zero", [&](const fs::path& p) { return makeDevice(p, 5, "/dev/zero"); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); return true; }},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.ini", p); return true; }},
        {"looping link", [](const fs::path& p) { fs::create_symlink(p.filename(), p); return true; }},
        {"unreadable file",
         [](const fs::path& p) {
             std::ofstream(p) << "[Recent%20File%20List]\nFile1=/tmp/x\n";
             // Permissions are taken away after the content is written, since the file could not
             // be opened for writing afterwards.
             fs::permissions(p, fs::perms::none);
             return true;
         },
         bRoot},
        {"a 50 MB file",
         [](const fs::path& p) {
             std::ofstream(p) << "[Recent%20File%20List]\nFile1=/tmp/x\n";
             // The file grows to 52,428,800 bytes, the added part reading as zero bytes. It begins
             // with a valid list, so its first lines give no reason to refuse it.
             fs::resize_file(p, 50 * 1024 * 1024);
             return true;
         }},
    };
    const std::string strFile = WriteFile("opened.txt");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new session for each row, so nothing one row put at the settings path is there for the
        // next.
        E2eSession session;
        ASSERT_TRUE(session.StartServer()) << session.Error();
        ASSERT_TRUE(session.Launch({.args = {strFile}, .env = {kCloseAfterFirstFrame, kNoDialogs}})) << session.Error();
        // Launch makes the configuration home; the path is filled before the binary reads it.
        const fs::path settings = SettingsFile(session);
        // The process must be gone before the path is filled, or it could still write its own
        // settings there.
        session.Kill();
        fs::create_directories(settings.parent_path());
        if (!row.make(settings)) {
            std::printf("skipped here: %s\n", row.name);
            continue;
        }
        LaunchOptions options{.args = {strFile}, .env = {kCloseAfterFirstFrame, kNoDialogs}};
        // Changing the user needs root, so this branch is taken by the unreadable-file row when
        // the tests run as root. Otherwise the file's mode alone keeps the run from reading it.
        if (row.bAsOtherUser) {
            const uid_t nNobody = 65534;
            // The session's folder (output, configuration home) and the opened file become the other user's.
            const fs::path sessionDir = fs::path(session.ConfigHome()).parent_path();
            // The other user has to pass through these folders to reach the settings path and the
            // opened file, which takes the execute bit for others.
            for (const fs::path& p : {sessionDir, m_files, fs::path(session.ConfigHome())}) {
                ASSERT_EQ(::chmod(p.c_str(), 0755), 0) << p;
            }
            // The iterator yields what lies below the configuration home but not the folder
            // itself, which is changed separately after the loop. lchown acts on a link and not on
            // its target.
            for (const auto& entry : fs::recursive_directory_iterator(session.ConfigHome())) {
                ASSERT_EQ(::lchown(entry.path().c_str(), nNobody, nNobody), 0) << entry.path();
            }
            ASSERT_EQ(::chown(session.ConfigHome().c_str(), nNobody, nNobody), 0);
            const char* pszBinary = std::getenv("KESTROVA_BINARY");
            ASSERT_NE(pszBinary, nullptr);
            // setpriv changes the user and group and then executes the binary in the same process,
            // so the exit status and output seen by the session are the program's own.
            // Supplementary groups are cleared so that none of root's remain.
            options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", pszBinary, strFile};
            options.binary = "/usr/bin/setpriv";
        }
        struct stat before{};
        // lstat looks at the link itself. stat would follow it, and would fail outright on the
        // dangling and the looping one.
        ASSERT_EQ(::lstat(settings.c_str(), &before), 0);
        ASSERT_TRUE(session.Launch(options)) << session.Error();
        // Waiting on the FIFO or reading the zero device to its end would never finish, so the
        // time limit is what exposes either.
        const ExitResult exit = session.WaitForExit(std::chrono::seconds(20));
        EXPECT_TRUE(exit.bExited) << "start-up must not hang";
        EXPECT_EQ(exit.nExitCode, 0) << exit.err;
        EXPECT_NE(exit.out.find("first-frame"), std::string::npos) << "the main window was shown";
        const std::string strSaid = "kestrova: 設定ファイル \"" + settings.string() + "\" を使えません。";
        const std::size_t nAt = exit.err.find(strSaid);
        EXPECT_NE(nAt, std::string::npos) << exit.err;
        // The search starts one past the first message and must find no second. If the first was
        // missing, npos + 1 wraps to 0 and the whole text is searched.
        EXPECT_EQ(exit.err.find("kestrova: ", nAt + 1), std::string::npos) << "one message: " << exit.err;
        struct stat after{};
        ASSERT_EQ(::lstat(settings.c_str(), &after), 0);
        // The mode shows that the type and permissions are unchanged, the inode that no new file
        // was renamed into place, and the size that nothing was added or cut off.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        // The dangling link points to this name in the same folder; opening the link for writing
        // would have created it.
        EXPECT_FALSE(fs::exists(settings.parent_path() / "nowhere.ini")) << "nothing written through a link";
        // symlink_status does not follow links, so permissions are given back to a plain file at
        // the path and a link's target is left alone.
        if (fs::is_regular_file(fs::symlink_status(settings))) fs::permissions(settings, fs::perms::owner_all);
    }
}

TEST_F(StartupTest, ARunWorksWithAReadOnlyConfigurationDirectory) {
    E2eSession session;
    ASSERT_TRUE(session.StartServer()) << session.Error();
    const std::string strFirst = WriteFile("x");
    // A normal run first, so that there is a settings file with a known list to protect.
    ASSERT_EQ(RunToFirstFrame(session, {strFirst}).nExitCode, 0);
    const fs::path dir = SettingsFile(session).parent_path();
    ASSERT_TRUE(fs::exists(SettingsFile(session)));
    // Both are needed: a read-only file can still be replaced by renaming a new one over it while
    // its folder is writable. The folder keeps its execute bit so that the file in it can still be
    // reached and read.
    fs::permissions(SettingsFile(session), fs::perms::owner_read);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    // Asked while the restrictions are in force; after they are lifted below, the answer would
    // always be yes.
    const bool bWritable = ::access(dir.c_str(), W_OK) == 0;  // root writes anyway
    const ExitResult exit = RunToFirstFrame(session, {WriteFile("y")});
    // Permissions come back before any further check, so a failing one cannot leave a folder that
    // resists clean-up. The folder is first, then the file in it.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(SettingsFile(session), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(exit.bExited);
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
    EXPECT_NE(exit.out.find("first-frame"), std::string::npos) << "the main window was shown";
    if (!bWritable) {
        // The second run opened another file, so a list still holding just the first one shows
        // that the store was left untouched.
        EXPECT_EQ(RecentEntries(SettingsFile(session)), std::vector<std::string>{strFirst}) << "nothing written";
    }
}

// The File menu's recent-file entries under real keys: Alt+F, then the
// entry's number. A listed file that has gone is reported and leaves the
// list; the document stays as it was.
TEST_F(StartupTest, RecentFileEntriesOpenFromTheFileMenuAndAGoneFileLeavesTheList) {
    const std::string strA = WriteFile("first.txt");
    const std::string strB = WriteFile("second.txt");
    E2eSession session;
    ASSERT_TRUE(session.StartServer()) << session.Error();
    // The first run puts first.txt in the list and the second, opening second.txt, goes in front
    // of it. The menu therefore starts as 1 second.txt, 2 first.txt, and choosing 2 swaps them,
    // which is why the same digit reaches second.txt later.
    ASSERT_EQ(RunToFirstFrame(session, {strA}).nExitCode, 0);
    ASSERT_TRUE(session.Launch({.args = {strB}, .env = {kNoDialogs}})) << session.Error();
    const e2e::WindowId frame = session.WaitForTopLevel("second.txt - Kestrova");
    ASSERT_NE(frame, 0u) << session.Error();
    // The title can be up before the view is; keys are sent once both exist.
    ASSERT_NE(session.WaitForWindow("CKestrovaView"), 0u) << session.Error();
    // A fatal assertion in a lambda leaves the lambda and not the test, so after a menu that did
    // not open no digit is sent and the checks that follow report the outcome.
    auto chooseEntry = [&](e2e::KeySymbol digit) {
        ASSERT_TRUE(session.OpenMenu(frame, XK_f)) << "the File menu did not open";
        session.KeyTap(digit);
    };
    chooseEntry(XK_2);  // first.txt, listed second
    EXPECT_TRUE(session.WaitUntil([&] { return session.WindowName(frame) == "first.txt - Kestrova"; }))
        << session.WindowName(frame);

    fs::remove(strB);
    chooseEntry(XK_2);  // second.txt, now gone
    // The list is stored as soon as the entry leaves it.
    EXPECT_TRUE(session.WaitUntil([&] { return RecentEntries(SettingsFile(session)) == std::vector<std::string>{strA}; }))
        << ReadText(SettingsFile(session));
    EXPECT_EQ(session.WindowName(frame), "first.txt - Kestrova");
    EXPECT_TRUE(session.IsRunning());
    ASSERT_TRUE(session.Close(frame));
    const ExitResult exit = session.WaitForExit();
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
    EXPECT_NE(exit.err.find(strB), std::string::npos) << exit.err;
    EXPECT_EQ(RecentEntries(SettingsFile(session)), std::vector<std::string>{strA});
}

// Runs the binary with no display at all, with env set on top (a value
// "" unsets); stdout (unless pszStdout names a file for it) and stderr are
// captured.
ExitResult RunWithoutDisplay(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& extraEnv = {},
                             const char* pszStdout = nullptr) {
    ExitResult result;
    const char* pszBinary = std::getenv("KESTROVA_BINARY");
    if (pszBinary == nullptr) return result;
    // These variables could lead the program to a display, so they are dropped from the copied
    // environment. Names in extraEnv join them, so that an inherited value never stands beside the
    // new one.
    std::vector<std::string> names = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (const auto& [name, value] : extraEnv) names.push_back(name);
    std::vector<std::string> env;
    for (char** p = environ; *p != nullptr; ++p) {
        const std::string entry = *p;
        // An entry without an equals sign counts as a name as a whole, since find then gives npos
        // and substr takes everything.
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) env.push_back(entry);
    }
    for (const auto& [name, value] : extraEnv) {
        if (!value.empty()) env.push_back(name + "=" + value);
    }
    // The pointers refer into the strings of env, which must not be changed or grown from here
    // until the spawn. The list ends with a null pointer, as execve expects; argv below follows
    // the same two rules.
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{pszBinary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // Arrays and not string literals, because mkstemp writes the chosen name over the X's. The
    // names are needed again to read and unlink the files.
    char szOut[] = "/tmp/kestrova-nodisplay-XXXXXX";
    char szErr[] = "/tmp/kestrova-nodisplay-err-XXXXXX";
    const int fdOut = ::mkstemp(szOut);
    const int fdErr = ::mkstemp(szErr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pszStdout != nullptr) {
        // Opened without O_CREAT, so the named file must already exist; descriptor 1 of the child
        // then refers to it directly.
        posix_spawn_file_actions_addopen(&actions, 1, pszStdout, O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, fdOut, 1);
    }
    posix_spawn_file_actions_adddup2(&actions, fdErr, 2);
    pid_t pid = -1;
    // posix_spawn takes the path as it is, without searching PATH. If it fails there is no child
    // to wait for, and the result keeps its initial values.
    if (posix_spawn(&pid, pszBinary, &actions, nullptr, argv.data(), envp.data()) == 0) {
        int nStatus = 0;
        ::waitpid(pid, &nStatus, 0);
        // Exit and death by signal exclude each other: a run killed by a signal reports code -1
        // and the signal's number, a normal exit its code and signal 0.
        result.bExited = WIFEXITED(nStatus);
        result.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        result.nSignal = WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fdOut);
    ::close(fdErr);
    // Read after the wait, when the child has written all it will. With pszStdout given nothing
    // went into this file, and out is empty.
    result.out = ReadText(szOut);
    result.err = ReadText(szErr);
    ::unlink(szOut);
    ::unlink(szErr);
    return result;
}

TEST(StartupSwitchTest, HelpAndVersionAnswerWithoutADisplay) {
    const ExitResult version = RunWithoutDisplay({"--version"});
    EXPECT_TRUE(version.bExited);
    EXPECT_EQ(version.nExitCode, 0);
    // The whole output is compared, so any extra line on stdout, such as a toolkit warning, fails
    // the test.
    EXPECT_EQ(version.out, "Kestrova 1.0.0.1\n");
    for (const char* pszSwitch : {"--help", "-h"}) {
        SCOPED_TRACE(pszSwitch);
        const ExitResult help = RunWithoutDisplay({pszSwitch});
        EXPECT_EQ(help.nExitCode, 0);
        EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("1.0.0.1"), std::string::npos) << help.out;
    }
}

// An answer that does not reach its reader is no answer: on a full device
// the run says so and fails, as any command-line tool does.
TEST(StartupSwitchTest, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* pszSwitch : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(pszSwitch);
        // Writes to /dev/full fail with "no space left on device". Buffered output may meet that
        // error as late as the flush, so the program has to notice it there and not just when
        // printing.
        const ExitResult exit = RunWithoutDisplay({pszSwitch}, {}, "/dev/full");
        EXPECT_TRUE(exit.bExited);
        EXPECT_EQ(exit.nExitCode, 1) << exit.err;
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the text begins with the prefix. Together with the count of newlines below it allows one
        // line and no more.
        EXPECT_EQ(exit.err.rfind("kestrova: ", 0), 0u) << exit.err;
        EXPECT_EQ(std::count(exit.err.begin(), exit.err.end(), '\n'), 1) << exit.err;
        EXPECT_NE(exit.err.find("標準出力に書き込めませんでした: ディスクに空きがありません。"), std::string::npos)
            << exit.err;
    }
}

// Without a window system to show on, start-up ends with one line of our
// own (why, and what the user of an installed program can do) and status
// 1, not the toolkit's abort; so does a mistake on the command line, found
// before the toolkit is asked. The line says nothing of this source tree's
// scripts, which an installed program does not have.
TEST(StartupSwitchTest, WithoutAUsableDisplayStartUpEndsWithOneLineOfItsOwn) {
    // A fresh, empty runtime folder holds no Wayland socket, so the compositor named in the row
    // below cannot be found even on a machine that runs one.
    const std::string strRuntime = testsupport::MakeTempDir("kestrova-runtime").string();
    ASSERT_FALSE(strRuntime.empty());
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env;
        std::vector<std::string> said;  // in the one line on stderr
    };
    const std::string strNoneSet = "DISPLAY も WAYLAND_DISPLAY も設定されていません。";
    const std::string strSetOne =
        "デスクトップのセッションの中で起動するか、表示先を DISPLAY (X11) か WAYLAND_DISPLAY (Wayland) "
        "で指定してください。";
    const std::string strCheckIt =
        "表示先が動いていて接続を許しているかを確かめるか、デスクトップのセッションの中で起動してください。";
    // Two kinds of failure get different advice: with no display named, the user is told to set
    // one; with one named that does not answer, to check it. The -display row expects the switch's
    // value in the message in the form of the DISPLAY variable.
    const Row rows[] = {
        {"neither DISPLAY nor WAYLAND_DISPLAY", {}, {}, {strNoneSet, strSetOne}},
        {"with a file to open", {"/etc/hostname"}, {}, {strNoneSet, strSetOne}},
        {"a platform that cannot be used", {}, {{"QT_QPA_PLATFORM", "xcb"}}, {"QT_QPA_PLATFORM=xcb", strSetOne}},
        {"an X display that is not there", {}, {{"DISPLAY", ":9999"}}, {"DISPLAY=:9999", strCheckIt}},
        {"the toolkit's switch naming a display that is not there",
         {"-display", ":9998"},
         {},
         {"DISPLAY=:9998", strCheckIt}},
        {"the toolkit's switch without its value", {"-platform"}, {}, {"-platform", "--help"}},
        {"a Wayland display whose compositor is gone", {},
         {{"WAYLAND_DISPLAY", "kestrova-gone-0"}, {"XDG_RUNTIME_DIR", strRuntime}, {"QT_QPA_PLATFORM", "wayland"}},
         {"WAYLAND_DISPLAY=kestrova-gone-0", strCheckIt}},
        {"an unknown switch", {"--bogus"}, {}, {"不明なオプションです: --bogus", "--help"}},
        {"an unknown switch like a file name", {"-dash.kes"}, {}, {"不明なオプションです: -dash.kes", "--help"}},
        {"two files", {"/etc/hostname", "/etc/passwd"}, {}, {"1 つだけ"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ExitResult exit = RunWithoutDisplay(row.args, row.env);
        // An abort by the toolkit would show up as a signal, which this rules out before the
        // status is compared.
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_TRUE(exit.bExited);
        EXPECT_EQ(exit.nExitCode, 1) << exit.err;
        EXPECT_EQ(std::count(exit.err.begin(), exit.err.end(), '\n'), 1) << exit.err;
        EXPECT_EQ(exit.err.rfind("kestrova: ", 0), 0u) << exit.err;
        EXPECT_EQ(exit.err.find("scripts/"), std::string::npos) << exit.err;
        for (const std::string& said : row.said) EXPECT_NE(exit.err.find(said), std::string::npos) << exit.err;
        EXPECT_EQ(exit.out, "");
    }
}

// The About box under real keys: Alt+H opens the Help menu, A its item.
TEST_F(StartupTest, AboutBoxOpensFromTheHelpMenuAndClosesWithEnterEscapeAndItsCloseBox) {
    E2eSession session;
    ASSERT_TRUE(session.Start()) << session.Error();
    const e2e::WindowId frame = session.WaitForTopLevel("無題 - Kestrova");
    ASSERT_NE(frame, 0u) << session.Error();
    ASSERT_NE(session.WaitForWindow("CKestrovaView"), 0u) << session.Error();
    struct Row {
        const char* name;
        std::function<void(e2e::WindowId)> close;
    };
    // Escape and Enter go to whichever window has the focus and need no id; the close request is
    // addressed to the box. Each must end the same modal box.
    const Row rows[] = {
        {"Escape", [&](e2e::WindowId) { session.KeyTap(XK_Escape); }},
        {"Enter", [&](e2e::WindowId) { session.KeyTap(XK_Return); }},
        {"close box", [&](e2e::WindowId box) { session.Close(box); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The box of the previous round must be gone by now, as a modal box would keep the menu
        // from opening.
        ASSERT_TRUE(session.OpenMenu(frame, XK_h)) << "the Help menu did not open";
        session.KeyTap(XK_a);
        const e2e::WindowId box = session.WaitForTopLevel("バージョン情報 Kestrova", std::chrono::seconds(10));
        if (box == 0) session.SaveScreenshot("StartupTest-about-failure.ppm");
        ASSERT_NE(box, 0u) << session.Error();
        // The address comparison holds for the first row alone, so one picture is saved however
        // many ways of closing there are.
        if (const char* pszDir = std::getenv("KESTROVA_SCREENSHOT_DIR"); pszDir && &row == rows)
            session.SaveScreenshot(std::string(pszDir) + "/about-e2e.ppm");
        const e2e::WindowRect rect = session.Geometry(box);
        EXPECT_GT(rect.width, rect.height) << "235 × 55 dialog units is wide and low";
        ASSERT_TRUE(session.WaitForFocus(box)) << "the modal box takes the keyboard";
        row.close(box);
        // A destroyed window has no name or geometry left to ask for, so an empty name or a width
        // of 0 counts as closed.
        EXPECT_TRUE(session.WaitUntil([&] { return session.WindowName(box).empty() || session.Geometry(box).width == 0; },
                                      std::chrono::seconds(5)))
            << "the box must close";
        // Closing the box must not take the application with it; the next round and the final
        // close need the main window.
        EXPECT_TRUE(session.IsRunning());
    }
    ASSERT_TRUE(session.Close(frame));
    EXPECT_EQ(session.WaitForExit().nExitCode, 0);
}

}  // namespace
