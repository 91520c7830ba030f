// The X server going away while the OpenGL driver is still being set up on
// its own thread. Xlib then calls its I/O error handler on whichever thread
// found out, and the toolkit's own ends the process with exit() right
// there: on the driver's thread that ran the static destructors beside the
// user-interface thread (a crash, or a hang on a lock being destroyed under
// a thread waiting on it); on the user-interface thread, beside the
// driver's thread still inside the driver, whose statics were going.
//
// Each row runs a toolkit process of its own (forked before anything of the
// toolkit exists here), on a private server that is killed once the
// toolkit is connected and before the early work begins, so that the break
// is found where the row says. The process must end by itself, at once,
// with the toolkit's status for a lost display and the reason said.
#include <ChildProcess.h>
#include <DriverWarmUp.h>
#include <E2eSession.h>
#include <TempDir.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Last: its macros would clash with the test framework's names.
#include <X11/Xlib.h>

namespace {

using e2e::E2eSession;
using e2e::ReadText;
using e2e::ReapBy;

enum class FoundBy { WarmUpThread, UserInterfaceThread };

// In the child: the toolkit on display, then the early work once the
// parent says the server is gone. Ends with 0 only if nothing noticed.
[[noreturn]] void RunToolkit(const std::string& display, const std::string& errPath, int nReady, int nGo,
                             FoundBy foundBy) {
    const int nErr = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (nErr >= 0) dup2(nErr, STDERR_FILENO);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("KESTROVA_DRIVER_WARMUP");
    int argc = 1;
    char name[] = "DisplayLossTest";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    char c = 1;
    if (write(nReady, &c, 1) != 1 || read(nGo, &c, 1) != 1) _exit(3);
    platform::BeginDriverWarmUp();
    if (foundBy == FoundBy::UserInterfaceThread) {
        // A round trip of its own while the driver is still loading.
        if (auto* pX11 = app.nativeInterface<QNativeInterface::QX11Application>()) XSync(pX11->display(), False);
    }
    platform::WaitForDriverWarmUp();
    static_cast<void>(platform::TakeEarlyContext(QSurfaceFormat::defaultFormat()));
    platform::FinishDriverWarmUp();
    _exit(0);
}

TEST(DisplayLossTest, ABreakFoundWhileTheDriverIsSetUpEndsTheProcessAtOnce) {
    struct Row {
        const char* name;
        FoundBy foundBy;
    };
    const Row rows[] = {
        {"found on the driver's thread", FoundBy::WarmUpThread},
        {"found on the user-interface thread", FoundBy::UserInterfaceThread},
    };
    const std::filesystem::path dir = testsupport::MakeTempDir("kestrova-display-loss");
    ASSERT_FALSE(dir.empty());
    int nRow = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        E2eSession session;
        ASSERT_TRUE(session.StartServer()) << session.Error();
        const std::string errPath = dir / ("stderr-" + std::to_string(++nRow) + ".txt");
        int ready[2];
        int go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            close(go[1]);
            RunToolkit(session.DisplayName(), errPath, ready[1], go[0], row.foundBy);
        }
        close(ready[1]);
        close(go[0]);
        char c = 0;
        const bool bReady = read(ready[0], &c, 1) == 1;
        session.KillServer();
        if (bReady) {
            EXPECT_EQ(write(go[1], &c, 1), 1);
        }
        close(ready[0]);
        close(go[1]);

        const std::optional<int> ended = ReapBy(child, std::chrono::steady_clock::now() + std::chrono::seconds(20));
        const std::string err = ReadText(errPath);
        ASSERT_TRUE(bReady) << "the toolkit did not start: " << err;
        ASSERT_TRUE(ended) << "still running 20 s after its display went: " << err;
        const int status = *ended;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": "
                                       << err;
        EXPECT_EQ(WEXITSTATUS(status), 1) << err;
        EXPECT_NE(err.find("The X11 connection broke while the OpenGL driver was being set up"), std::string::npos)
            << err;
    }
}

}  // namespace
