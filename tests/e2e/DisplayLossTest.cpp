// The display killed at any moment of start-up, under the real binary: the
// X server before the binary connects, while the toolkit sets its
// connection up, while the OpenGL driver loads and makes the view's
// context, at the first window, at the first frame and after; the Wayland
// compositor likewise. Whatever the moment, the run ends by itself, at
// once, with status 1 and one line of its own on standard error naming the
// display: never a signal (a crash, a core dump), never a wait, never the
// toolkit's or Xlib's English. A fault while the display is still there
// stays a crash.
//
// The moments are a table of fixed ones and random ones, seeded; the seed
// is printed, and KESTROVA_DISPLAY_LOSS_SEED repeats it.
// KESTROVA_DISPLAY_LOSS_STARTS sets the number of starts of each kind,
// KESTROVA_DISPLAY_LOSS_PARALLEL how many run at a time
// (scripts/display-loss.sh runs many more).
#include <E2eSession.h>
#include <TempDir.h>
#include <Weston.h>

#include <gtest/gtest.h>

// Last: its macros would clash with the test framework's names.
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using e2e::E2eSession;
using Clock = std::chrono::steady_clock;

enum class Kind { x11, wayland };

enum class At {
    delay,        // a fixed time after the launch
    firstWindow,  // the toolkit's first X window, as it is created
    firstMapped,  // the frame, as it is mapped on X
    firstFrame,   // the view's first buffer swap
};

struct Moment {
    std::string name;
    At at = At::delay;
    int nDelayMs = 0;
};

struct Outcome {
    bool bLaunched = false;
    bool bReached = false;  // the moment came while the run was still going
    bool bVoid = false;     // another server took the X display's number at once
    e2e::ExitResult exit;
    long long nExitMs = 0;  // from the kill to the end
    std::string named;      // "DISPLAY=:N" or "WAYLAND_DISPLAY=NAME"
    std::string error;
};

int Setting(const char* pszName, int nDefault) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr && *pszValue != '\0' ? std::atoi(pszValue) : nDefault;
}

std::vector<Moment> Moments(Kind kind, int nStarts, unsigned nSeed) {
    std::vector<Moment> steps = {{"first frame", At::firstFrame}};
    if (kind == Kind::x11) {
        steps.push_back({"first window created", At::firstWindow});
        steps.push_back({"frame mapped", At::firstMapped});
    }
    std::vector<Moment> moments = steps;
    for (const int nMs : {0, 2, 5, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 120, 150, 200, 300, 400})
        moments.push_back({std::to_string(nMs) + " ms", At::delay, nMs});
    std::mt19937 random(nSeed);
    std::uniform_int_distribution<int> delay(0, 400);
    std::uniform_int_distribution<int> pick(0, 9);
    while (static_cast<int>(moments.size()) < nStarts) {
        // Mostly anywhere in start-up, sometimes right at one of its steps.
        const auto n = static_cast<std::size_t>(pick(random));
        if (n < steps.size()) {
            moments.push_back(steps[n]);
        } else {
            const int nMs = delay(random);
            moments.push_back({std::to_string(nMs) + " ms (random)", At::delay, nMs});
        }
    }
    moments.resize(static_cast<std::size_t>(nStarts));
    return moments;
}

// Waits for an event of the type on the root's children; false when none
// came before the deadline.
bool WaitForRootEvent(Display* pDisplay, int nType, Clock::time_point deadline) {
    for (;;) {
        while (XPending(pDisplay) > 0) {
            XEvent event{};
            XNextEvent(pDisplay, &event);
            if (event.type == nType) return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd pfd{ConnectionNumber(pDisplay), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
}

// Once the X server has gone, the next server to start (another test's) may
// take its number, and a run still starting would connect to that one. So
// the number is held as soon as the server is gone: its abstract socket
// name is bound and not listened on, which makes other servers pass the
// number by and a client's connection be refused. -1 when the number was
// taken first; the start then counts for nothing and is run again.
int HoldDisplayNumber(const std::string& display) {
    const std::string name = "/tmp/.X11-unix/X" + display.substr(1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto nLength = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), nLength) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// The socket file the killed server left behind goes, then the number.
void ReleaseDisplayNumber(const std::string& display, int nHeld) {
    unlink(("/tmp/.X11-unix/X" + display.substr(1)).c_str());
    close(nHeld);
}

// Until the moment has come; false when the run ended first.
bool WaitForMoment(E2eSession& session, Display* pDisplay, const Moment& moment, Clock::time_point launched) {
    const auto deadline = launched + std::chrono::seconds(30);
    bool bReached = true;
    switch (moment.at) {
    case At::delay: std::this_thread::sleep_until(launched + std::chrono::milliseconds(moment.nDelayMs)); break;
    case At::firstWindow: bReached = WaitForRootEvent(pDisplay, CreateNotify, deadline); break;
    case At::firstMapped: bReached = WaitForRootEvent(pDisplay, MapNotify, deadline); break;
    case At::firstFrame:
        while (!(bReached = session.Output().find("first-frame") != std::string::npos) && session.IsRunning() &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
    }
    return bReached && session.IsRunning();
}

Outcome RunOnce(Kind kind, const Moment& moment, const std::string& runtimeDir) {
    Outcome outcome;
    E2eSession session;
    e2e::Weston weston;
    std::vector<std::pair<std::string, std::string>> env = {{"LANG", "ja_JP.UTF-8"}, {"KESTROVA_FIRST_FRAME", "1"}};
    Display* pDisplay = nullptr;
    if (kind == Kind::x11) {
        if (!session.StartServer()) {
            outcome.error = session.Error();
            return outcome;
        }
        outcome.named = "DISPLAY=" + session.DisplayName();
        pDisplay = session.XDisplay();
        XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureNotifyMask);
        XSync(pDisplay, False);
        // Private, so that the toolkit finds one and says nothing about it.
        env.emplace_back("XDG_RUNTIME_DIR", runtimeDir);
    } else {
        if (!weston.Start()) {
            outcome.error = weston.Error();
            return outcome;
        }
        for (const auto& variable : weston.ClientEnv()) {
            env.push_back(variable);
            if (variable.first == "WAYLAND_DISPLAY") outcome.named = "WAYLAND_DISPLAY=" + variable.second;
        }
    }
    if (!session.Launch({.env = env})) {
        outcome.error = session.Error();
        return outcome;
    }
    outcome.bLaunched = true;
    outcome.bReached = WaitForMoment(session, pDisplay, moment, Clock::now());
    int nHeld = -1;
    if (kind == Kind::x11) {
        session.KillServer();
        nHeld = HoldDisplayNumber(session.DisplayName());
        outcome.bVoid = nHeld < 0;
    } else {
        // Killed, so that its socket stays behind with nobody listening.
        weston.Stop(true);
    }
    const auto killed = Clock::now();
    outcome.exit = session.WaitForExit(std::chrono::seconds(20));
    outcome.nExitMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count();
    if (nHeld >= 0) ReleaseDisplayNumber(session.DisplayName(), nHeld);
    return outcome;
}

// Kana or kanji: a line of the application's own, not a library's.
bool HasJapanese(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto lead = static_cast<unsigned char>(c);
        return lead >= 0xE3 && lead <= 0xE9;
    });
}

std::string Summary(const Outcome& o) {
    if (!o.bLaunched) return "not launched";
    if (o.bVoid) return "void: the number was taken";
    if (!o.exit.bExited) return "still running 20 s after the kill";
    if (o.exit.nSignal != 0) return "signal " + std::to_string(o.exit.nSignal);
    std::string s = "status " + std::to_string(o.exit.nExitCode);
    const auto nLines = std::count(o.exit.err.begin(), o.exit.err.end(), '\n');
    s += ", " + std::to_string(nLines) + " line" + (nLines == 1 ? "" : "s");
    if (o.exit.err.find("connection broke") != std::string::npos) s += ", the toolkit's English";
    if (o.exit.err.find("XIO:") != std::string::npos || o.exit.err.find("X connection to") != std::string::npos)
        s += ", Xlib's English";
    if (!HasJapanese(o.exit.err)) s += ", no Japanese";
    if (o.nExitMs > 1000) s += ", ended more than 1 s after the kill";
    return s;
}

class DisplayLossTest : public ::testing::TestWithParam<Kind> {};

TEST_P(DisplayLossTest, ADisplayKilledAtAnyMomentOfStartUpEndsTheRunWithOneLine) {
    const Kind kind = GetParam();
    const int nDefaultStarts = kind == Kind::x11 ? 200 : 40;
    const int nStarts = std::max(1, Setting("KESTROVA_DISPLAY_LOSS_STARTS", nDefaultStarts));
    const int nParallel = std::clamp(Setting("KESTROVA_DISPLAY_LOSS_PARALLEL", 5), 1, 32);
    const auto nSeed =
        static_cast<unsigned>(Setting("KESTROVA_DISPLAY_LOSS_SEED", static_cast<int>(std::random_device{}() >> 1)));
    std::cout << "KESTROVA_DISPLAY_LOSS_SEED=" << nSeed << ": " << nStarts << " starts, " << nParallel << " at a time"
              << std::endl;
    const std::vector<Moment> moments = Moments(kind, nStarts, nSeed);
    const std::filesystem::path runtimeDir = testsupport::MakeTempDir("kestrova-display-loss");
    ASSERT_FALSE(runtimeDir.empty());
    std::vector<Outcome> outcomes(moments.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < nParallel; ++i) {
        workers.emplace_back([&] {
            for (std::size_t n; (n = next++) < moments.size();) {
                for (int nTry = 0; nTry < 5 && (nTry == 0 || outcomes[n].bVoid); ++nTry)
                    outcomes[n] = RunOnce(kind, moments[n], runtimeDir);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    std::map<std::string, int> tally;
    std::vector<long long> exitMs;
    for (const Outcome& o : outcomes) {
        ++tally[Summary(o)];
        if (o.exit.bExited) exitMs.push_back(o.nExitMs);
    }
    for (const auto& [summary, nCount] : tally) std::cout << "  " << nCount << " × " << summary << std::endl;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (outcomes[i].nExitMs > 1000)
            std::cout << "  start " << i << ", killed at " << moments[i].name << ": ended " << outcomes[i].nExitMs
                      << " ms after" << std::endl;
    }
    if (!exitMs.empty()) {
        std::sort(exitMs.begin(), exitMs.end());
        std::cout << "  kill to end: median " << exitMs[exitMs.size() / 2] << " ms, largest " << exitMs.back() << " ms"
                  << std::endl;
    }

    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& o = outcomes[i];
        SCOPED_TRACE("start " + std::to_string(i) + ", killed at " + moments[i].name + ", " + o.named);
        ASSERT_TRUE(o.bLaunched) << o.error;
        ASSERT_FALSE(o.bVoid) << "other servers took the display's number as it went, five times";
        EXPECT_TRUE(o.bReached || moments[i].at == At::delay) << "the run ended before the moment came: " << o.exit.err;
        ASSERT_TRUE(o.exit.bExited) << "still running 20 s after its display went: " << o.exit.err;
        EXPECT_EQ(o.exit.nSignal, 0) << o.exit.err;
        EXPECT_EQ(o.exit.nExitCode, 1) << o.exit.err;
        EXPECT_EQ(std::count(o.exit.err.begin(), o.exit.err.end(), '\n'), 1) << o.exit.err;
        EXPECT_EQ(o.exit.err.rfind("kestrova: ", 0), 0u) << o.exit.err;
        EXPECT_TRUE(HasJapanese(o.exit.err)) << o.exit.err;
        EXPECT_NE(o.exit.err.find(o.named), std::string::npos) << o.exit.err;
        // Generous: a hang, not a speed. The line comes at once, but the
        // process is gone only once each of its threads has run again,
        // and Mesa's shader-cache writer runs at nice 19 (SCHED_BATCH): on
        // a machine with every processor busy that took up to 7 s.
        EXPECT_LT(o.nExitMs, 15000) << "ended " << o.nExitMs << " ms after its display went";
    }
}

// The other side: a fault or an abort while the display is still there is
// a crash, and stays one (a core dump, the crash reporter's business).
TEST(DisplayKeptTest, AFatalSignalWhileTheDisplayIsThereStaysACrash) {
    struct Row {
        const char* name;
        int nSignal;
    };
    const Row rows[] = {
        {"SIGSEGV", SIGSEGV},
        {"SIGBUS", SIGBUS},
        {"SIGABRT", SIGABRT},
        {"SIGPIPE", SIGPIPE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        E2eSession session;
        ASSERT_TRUE(session.Start({.env = {{"KESTROVA_FIRST_FRAME", "1"}}})) << session.Error();
        ASSERT_TRUE(session.WaitUntil([&] { return session.Output().find("first-frame") != std::string::npos; },
                                      std::chrono::seconds(30)));
        ASSERT_TRUE(session.Signal(row.nSignal));
        const e2e::ExitResult exit = session.WaitForExit();
        EXPECT_TRUE(exit.bExited);
        // The sanitizer build's own crash handler takes faults and reports
        // them, ending with its status instead of the signal.
        const bool bSanitizerReport = exit.err.find("Sanitizer:DEADLYSIGNAL") != std::string::npos;
        EXPECT_TRUE(exit.nSignal == row.nSignal || bSanitizerReport) << exit.err;
        EXPECT_EQ(exit.err.find("kestrova: "), std::string::npos) << exit.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayLossTest, ::testing::Values(Kind::x11, Kind::wayland),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::x11 ? "X11" : "Wayland";
                         });

}  // namespace
