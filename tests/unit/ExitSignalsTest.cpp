// Signals that end the run: the handler hands them to the event loop, a
// signal ignored at start stays ignored, and a second one of the same kind
// takes the system's default action.
#include <start/ExitSignals.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each case runs in a process of its own: dispositions and the pipe are
// the process's, and some cases end it.
int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int nStatus = 0;
    ::waitpid(pid, &nStatus, 0);
    return nStatus;
}

TEST(ExitSignalsTest, ASignalReachesTheEventLoopOnce) {
    const int nStatus = InChild([] {
        int argc = 1;
        char szName[] = "ExitSignalsTest";
        char* argv[] = {szName, nullptr};
        platform::CatchExitSignals();
        ::raise(SIGTERM);  // before the loop is watched: kept until then
        QCoreApplication app(argc, argv);
        int nSeen = 0;
        int nSignal = 0;
        platform::WatchExitSignals([&](int n) {
            ++nSeen;
            nSignal = n;
            ::raise(SIGINT);  // a later signal of another kind finds the end under way
            QTimer::singleShot(100, &app, [] { QCoreApplication::quit(); });
        });
        QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
        if (app.exec() != 0) return 2;
        return nSeen == 1 && nSignal == SIGTERM ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

TEST(ExitSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
    const int nStatus = InChild([] {
        ::signal(SIGHUP, SIG_IGN);
        platform::CatchExitSignals();
        struct sigaction hup {};
        struct sigaction term {};
        ::sigaction(SIGHUP, nullptr, &hup);
        ::sigaction(SIGTERM, nullptr, &term);
        ::raise(SIGHUP);
        return hup.sa_handler == SIG_IGN && term.sa_handler != SIG_DFL && term.sa_handler != SIG_IGN ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

TEST(ExitSignalsTest, ASecondSignalOfTheSameKindEndsTheProcessAtOnce) {
    const int nStatus = InChild([] {
        platform::CatchExitSignals();
        ::raise(SIGINT);  // caught: waits in the pipe
        ::raise(SIGINT);  // the default action
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(nStatus));
    EXPECT_EQ(WTERMSIG(nStatus), SIGINT);
}

}  // namespace
