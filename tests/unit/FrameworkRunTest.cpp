// The framework's main routine over a toolkit that is a fake backend: what
// the command line decides before any toolkit starts, and the order in
// which a run ends (settings written, then the main window with its view,
// then the document with its template, and only then the toolkit).
#include "FakeBackend.h"

#include <AfxRes.h>
#include <CCommandLineInfo.h>
#include <CDocument.h>
#include <CRecentFileList.h>
#include <CFrameWnd.h>
#include <CSingleDocTemplate.h>
#include <CView.h>
#include <CWinApp.h>
#include <TempDir.h>
#include <Toolkit.h>
#include <WinUser.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// What happened, in order, across the run.
std::vector<std::string> g_log;
// When false, Start returns before it makes a backend, so g_pBackend stays null for that run.
bool g_bToolkitStarts = true;
// The handler that the run passes to WatchExitSignals. A test calls it from a hook to play the
// part of a signal; it is empty until the run has set it, and calling an empty std::function
// throws.
std::function<void()> g_onExitSignal;
// Lives from a successful Start until End resets it. The hooks can reach it while a run is going
// on, but after RunKestrova it is null, so the tests check the copies that End took.
std::unique_ptr<fake::Backend> g_pBackend;
// Runs inside the message loop, or inside InitInstance before the loop.
std::function<void()> g_duringLoop;
// Called only once ProcessShellCommand has succeeded, so the hook finds the command line already
// carried out.
std::function<void()> g_duringInit;
// What the settings store says from the toolkit's start on when a write fails.
std::string g_strWriteFailure;
// The command line as the toolkit reads it, when not argv itself.
std::optional<std::vector<std::string>> g_toolkitArguments;
// The files the backend was given for the desktop's recent documents.
std::vector<std::string> g_recentDocumentsAtEnd;

// Reports its own end: a derived destructor's body runs before the base destructor, so the entry
// marks where the document's teardown begins. The frame and the view below work the same way.
class CLoggedDoc : public CDocument {
public:
    static const CRuntimeClass s_runtimeClass;
    ~CLoggedDoc() override { g_log.push_back("document destroyed"); }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
};
// constinit makes the compiler prove that this is set up without run-time code, so the template
// may use its address whatever the order in which static objects are initialised.
constinit const CRuntimeClass CLoggedDoc::s_runtimeClass{"CLoggedDoc", &CDocument::s_runtimeClass,
                                                          &AfxCreateObject<CLoggedDoc>};

class CLoggedFrame : public CFrameWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    ~CLoggedFrame() override { g_log.push_back("frame destroyed"); }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
};
constinit const CRuntimeClass CLoggedFrame::s_runtimeClass{"CLoggedFrame", &CFrameWnd::s_runtimeClass,
                                                            &AfxCreateObject<CLoggedFrame>};

class CLoggedView : public CView {
public:
    static const CRuntimeClass s_runtimeClass;
    ~CLoggedView() override { g_log.push_back("view destroyed"); }
    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    void OnDraw(CDC*) override {}
};
constinit const CRuntimeClass CLoggedView::s_runtimeClass{"CLoggedView", &CView::s_runtimeClass,
                                                           &AfxCreateObject<CLoggedView>};

// Ties the three logged classes together by their runtime classes, so the objects created through
// this template are the ones that write to g_log.
class CLoggedTemplate : public CSingleDocTemplate {
public:
    CLoggedTemplate() noexcept
        : CSingleDocTemplate(128, &CLoggedDoc::s_runtimeClass, &CLoggedFrame::s_runtimeClass,
                             &CLoggedView::s_runtimeClass) {}
    // Logged as its deletion begins, before the base deletes the document.
    ~CLoggedTemplate() override { g_log.push_back("template deleted"); }
};

class CRunApp : public CWinApp {
public:
    CRunApp() noexcept : CWinApp("FrameworkRunTest") {}

    // The steps depend on their order: the registry key says where the settings live before they
    // are loaded, and the template must be registered before the shell command needs it to make a
    // document. A FALSE from here skips the loop, and the run's status is then 1.
    BOOL InitInstance() override {
        g_log.push_back("InitInstance");
        SetRegistryKey("FrameworkRunTest");
        LoadStdProfileSettings();
        // No delete here or in the tests: the framework owns the template from now on, and
        // "template deleted" in the expected logs shows it letting go of it after ExitInstance.
        AddDocTemplate(new CLoggedTemplate);
        CCommandLineInfo cmdInfo;
        ParseCommandLine(cmdInfo);
        if (!ProcessShellCommand(cmdInfo)) return FALSE;
        if (g_duringInit) g_duringInit();
        return TRUE;
    }
    int ExitInstance() override {
        // Looks at the main window before the base class does its part, so the log tells a run
        // whose window was closed earlier from one where it outlived the loop.
        g_log.push_back(m_pMainWnd != nullptr ? "ExitInstance, main window there" : "ExitInstance");
        return CWinApp::ExitInstance();
    }
};

// The settings and the message boxes shown as the toolkit's end found them.
std::map<std::string, platform::ProfileEntries> g_settingsAtEnd;
// SetUp leaves the copies taken at the end alone, since End overwrites them whole. After a run
// that never reached End they still hold what an earlier run left.
std::vector<std::string> g_messagesAtEnd;

// A toolkit whose backend is the fake one; it logs its steps.
class LoggedToolkit final : public platform::Toolkit {
public:
    // The substitute list wins when a test has set one. Otherwise argc bounds the copy, so the
    // null pointer after the last argument is not turned into a string.
    std::vector<std::string> Arguments(int argc, char** argv) const override {
        if (g_toolkitArguments) return *g_toolkitArguments;
        return std::vector<std::string>(argv, argv + argc);
    }
    platform::ToolkitSwitch FindSwitch(std::string_view) const noexcept override {
        return platform::ToolkitSwitch::None;
    }
    // This step and BeginRun succeed without a log entry, so an empty g_log means that Start was
    // not reached, and says nothing about these two.
    bool PrepareProcess() noexcept override { return true; }
    bool BeginRun() noexcept override { return true; }
    bool Start(int, char**) override {
        // Logged before the outcome is decided, so a start that fails leaves this entry too.
        g_log.push_back("toolkit started");
        if (!g_bToolkitStarts) return false;
        // A new backend for each run: settings, messages and recent documents do not carry over
        // from one table row to the next.
        g_pBackend = std::make_unique<fake::Backend>();
        // Set before InitInstance runs, so even the first write of the session meets the failure.
        g_pBackend->m_strWriteFailure = g_strWriteFailure;
        g_pBackend->m_bCanShowDialogs = true;
        // Stands in for the message loop: it logs, runs the hook once and returns. It returns
        // whether or not anything asked for an exit, which is how a test gets a loop that ends
        // with the main window still there.
        g_pBackend->m_loop = [] {
            g_log.push_back("loop");
            if (g_duringLoop) g_duringLoop();
        };
        return true;
    }
    void WatchExitSignals(std::function<void()> onSignal) override { g_onExitSignal = std::move(onSignal); }
    // Copies out what the tests compare and then destroys the backend, in that order because the
    // data goes with it. It dereferences g_pBackend without a check, so it relies on Start having
    // succeeded.
    void End() noexcept override {
        g_log.push_back("toolkit ended");
        g_settingsAtEnd = g_pBackend->m_settings;
        g_messagesAtEnd = g_pBackend->m_messages;
        g_recentDocumentsAtEnd = g_pBackend->m_recentDocuments;
        g_pBackend.reset();
    }
};

// Through the framework's main routine, over the installed toolkit.
int RunKestrova(std::vector<std::string> args) {
    // The program name goes in first, as argv[0]. It has to happen before the pointers are taken,
    // because an insertion may move the strings that argv points into.
    args.insert(args.begin(), "kestrova");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The closing null that main's argv has as well. The count passed on is args.size(), which
    // leaves it out: for {"a", "b"} argc is 3 while argv holds four pointers.
    argv.push_back(nullptr);
    // A new application object for each run, built before AfxWinMain, which takes no application
    // as an argument and has to find it already there.
    CRunApp app;
    LoggedToolkit toolkit;
    platform::SetToolkit(&toolkit);
    const int nResult = AfxWinMain(static_cast<int>(args.size()), argv.data());
    // The installed pointer is to a local object, so it is withdrawn before that object goes out
    // of scope.
    platform::SetToolkit(nullptr);
    return nResult;
}

class FrameworkRunTest : public ::testing::Test {
protected:
    // The globals outlive each test, so hooks and failures left by one would act in the next. This
    // runs once per test and not per table row, so tests that loop over rows set or clear what
    // they need themselves.
    void SetUp() override {
        g_log.clear();
        g_bToolkitStarts = true;
        g_duringLoop = nullptr;
        g_duringInit = nullptr;
        g_onExitSignal = nullptr;
        g_strWriteFailure.clear();
        g_toolkitArguments.reset();
    }
};

TEST_F(FrameworkRunTest, TheCommandLineIsAnsweredOrRefusedBeforeAnyToolkitStarts) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int nStatus;
    };
    const Row rows[] = {
        {"--help", {"--help"}, 0},
        {"-h", {"-h"}, 0},
        {"--version", {"--version"}, 0},
        {"an unknown switch", {"--bogus"}, 1},
        {"two files", {"a", "b"}, 1},
        {"a toolkit switch without its value", {"-platform"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_log.clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunKestrova(row.args), row.nStatus);
        const std::string strOut = testing::internal::GetCapturedStdout();
        const std::string strErr = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(g_log.empty()) << "nothing started: " << (g_log.empty() ? "" : g_log.front());
        // Each stream is tied to the status: with 0, as for --help, standard output must hold text
        // and standard error none; with 1, as for --bogus, it is the other way round.
        EXPECT_EQ(strOut.empty(), row.nStatus != 0) << "an answer on standard output";
        EXPECT_EQ(strErr.empty(), row.nStatus == 0) << "a refusal on standard error";
    }
}

TEST_F(FrameworkRunTest, AToolkitThatCannotStartEndsTheRunWithoutInitInstance) {
    g_bToolkitStarts = false;
    EXPECT_EQ(RunKestrova({}), 1);
    // The whole log is compared, so this also demands that "toolkit ended" is absent: a toolkit
    // that did not start is not ended.
    EXPECT_EQ(g_log, std::vector<std::string>{"toolkit started"});
}

TEST_F(FrameworkRunTest, ARunEndsInTheFrameworksOrderBeforeTheToolkitGoes) {
    struct Row {
        const char* name;
        std::function<void()> duringLoop;
        std::vector<std::string> expected;
    };
    // Closing the window or signalling destroys view and frame inside the loop, so ExitInstance
    // finds no main window. When the loop just returns, ExitInstance comes first and the window
    // goes after it. In all three the template's entry precedes the document's, because the
    // template logs before its base class deletes the document.
    const Row rows[] = {
        {"the main window closed ends the loop",
         [] { AfxGetApp()->m_pMainWnd->SendMessage(WM_CLOSE); },
         {"toolkit started", "InitInstance", "loop", "view destroyed", "frame destroyed", "ExitInstance",
          "template deleted", "document destroyed", "toolkit ended"}},
        {"the loop ends with the main window still there",
         nullptr,
         {"toolkit started", "InitInstance", "loop", "ExitInstance, main window there", "view destroyed",
          "frame destroyed", "template deleted", "document destroyed", "toolkit ended"}},
        {"an exit signal takes the Exit command's path",
         [] { g_onExitSignal(); },
         {"toolkit started", "InitInstance", "loop", "view destroyed", "frame destroyed", "ExitInstance",
          "template deleted", "document destroyed", "toolkit ended"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_log.clear();
        g_duringLoop = row.duringLoop;
        EXPECT_EQ(RunKestrova({}), 0);
        EXPECT_EQ(g_log, row.expected);
    }
}

TEST_F(FrameworkRunTest, AnExitSignalDuringStartUpEndsTheRunWithoutTheLoop) {
    // The signal arrives inside InitInstance, which still returns TRUE. The missing "loop" entry
    // shows that the request to exit is honoured before the loop is entered, and the status stays
    // 0.
    g_duringInit = [] { g_onExitSignal(); };
    EXPECT_EQ(RunKestrova({}), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"toolkit started", "InitInstance", "view destroyed", "frame destroyed",
                                               "ExitInstance", "template deleted", "document destroyed",
                                               "toolkit ended"}));
}

TEST_F(FrameworkRunTest, AFileThatCannotBeOpenedFailsStartUpAndStillEndsInOrder) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunKestrova({"/nonexistent/framework-run-test"}), 1);
    const std::string strErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(strErr.find("/nonexistent/framework-run-test"), std::string::npos) << strErr;
    // Here the document goes before ExitInstance, unlike in a run that started properly, so the
    // template has none left to delete when its turn comes.
    EXPECT_EQ(g_log, (std::vector<std::string>{"toolkit started", "InitInstance", "view destroyed", "frame destroyed",
                                               "document destroyed", "ExitInstance", "template deleted",
                                               "toolkit ended"}));
}

TEST_F(FrameworkRunTest, TheRecentFileListIsWrittenBackBeforeTheToolkitGoes) {
    const std::filesystem::path folder = testsupport::MakeTempDir("kestrova-framework-run");
    ASSERT_FALSE(folder.empty());
    const std::string strPath = (folder / "file.txt").string();
    // Opened for writing only to create an empty file; the run needs one that exists, or start-up
    // would fail.
    std::FILE* pFile = std::fopen(strPath.c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    std::fclose(pFile);
    // Another instance empties the stored list while this one runs; the end
    // of the run stores this run's file again.
    g_duringLoop = [] { g_pBackend->m_settings["Recent File List"].clear(); };
    EXPECT_EQ(RunKestrova({strPath}), 0);
    const platform::ProfileEntries expected{{"File1", CRecentFileList::NormalisePath(strPath)}};
    // operator[] gives an empty list when the section was never written, so that case shows up as
    // a failed comparison.
    EXPECT_EQ(g_settingsAtEnd["Recent File List"], expected);
    std::filesystem::remove_all(folder);
}

// The command line is the one the toolkit reads (a system may give main
// its arguments in another encoding than the framework's UTF-8); the file
// it names is opened, and handed to the desktop's recent documents too.
TEST_F(FrameworkRunTest, TheToolkitsArgumentsAreTheCommandLineTheFrameworkReads) {
    const std::filesystem::path folder = testsupport::MakeTempDir("kestrova-framework-run");
    ASSERT_FALSE(folder.empty());
    const std::string strPath = (folder / "ファイル.txt").string();
    std::FILE* pFile = std::fopen(strPath.c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    std::fclose(pFile);
    g_toolkitArguments = std::vector<std::string>{"kestrova", strPath};
    // The path given to main does not exist. Had the framework read argv and not the toolkit's
    // list, the open would fail and the status would be 1.
    EXPECT_EQ(RunKestrova({"/nonexistent/as-main-got-it"}), 0);
    const platform::ProfileEntries expected{{"File1", CRecentFileList::NormalisePath(strPath)}};
    EXPECT_EQ(g_settingsAtEnd["Recent File List"], expected);
    EXPECT_EQ(g_recentDocumentsAtEnd, std::vector<std::string>{CRecentFileList::NormalisePath(strPath)});
    std::filesystem::remove_all(folder);
}

// A recent-file list that cannot be stored is told once per run, with the
// store's reason: on standard error always, in a box only while the run is
// not ending; every later change tries again.
TEST_F(FrameworkRunTest, AListThatCannotBeStoredIsToldOncePerRunAndTriedAgainAtEachChange) {
    ::unsetenv("KESTROVA_NO_DIALOGS");
    const std::filesystem::path folder = testsupport::MakeTempDir("kestrova-framework-run");
    ASSERT_FALSE(folder.empty());
    // Creates an empty file and returns its path in the form the list stores, so the results can
    // be compared directly with the stored entries.
    const auto file = [&](const char* name) {
        const std::string strPath = (folder / name).string();
        if (std::FILE* pFile = std::fopen(strPath.c_str(), "w")) std::fclose(pFile);
        return CRecentFileList::NormalisePath(strPath);
    };
    const std::string a = file("a.txt"), b = file("b.txt");
    const std::string strWhy = "設定のフォルダー \"/x\" は読み取り専用です。";
    // Reaches the backend at the time of the call, so it may be called only while a run is going
    // on.
    const auto failFromNowOn = [&] { g_pBackend->m_strWriteFailure = strWhy; };
    struct Row {
        const char* name;
        std::string strFailureAtStart;
        std::function<void()> duringLoop;
        bool bBox;  // the notice is also shown in a message box
        platform::ProfileEntries storedAtEnd;
    };
    // With a failure from the start, opening a is the first store to fail and gives the box;
    // adding b does not give a second one. When the failure begins in the loop, a has already been
    // stored and stays as File1, and only the write at the end fails. In the last row the store of
    // a fails, then adding b succeeds and writes both, newest first: File1 is b, File2 is a.
    const Row rows[] = {
        {"failing from the start: told while the session runs",
         strWhy,
         [&] { AfxGetApp()->AddToRecentFileList(b); },
         true,
         {}},
        {"failing first at the end: no box", {}, failFromNowOn, false, {{"File1", a}}},
        {"failing first on a signal to end: no box",
         {},
         [&] {
             // Must come before the signal, so that the failure is in place when the ending run
             // writes the list.
             failFromNowOn();
             g_onExitSignal();
         },
         false,
         {{"File1", a}}},
        {"space freed: the next change stores the list after all",
         strWhy,
         [&] {
             g_pBackend->m_strWriteFailure.clear();
             AfxGetApp()->AddToRecentFileList(b);
         },
         true,
         {{"File1", b}, {"File2", a}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_strWriteFailure = row.strFailureAtStart;
        g_duringLoop = row.duringLoop;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunKestrova({a}), 0);
        const std::string strErr = testing::internal::GetCapturedStderr();
        const std::string strNotice = "kestrova: 最近使ったファイルの一覧を保存できません。" + strWhy + "\n";
        // Compared for equality and not searched, so a second notice or any other output on
        // standard error fails the row.
        EXPECT_EQ(strErr, strNotice) << "one line for the run";
        EXPECT_EQ(g_messagesAtEnd.size(), row.bBox ? 1u : 0u);
        if (!g_messagesAtEnd.empty()) {
            EXPECT_NE(g_messagesAtEnd.front().find(strWhy), std::string::npos);
        }
        EXPECT_EQ(g_settingsAtEnd["Recent File List"], row.storedAtEnd);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
