// Kestrova takes no drops, and says so: a file dragged by a real drag source
// (another process, over XDND) onto any of its windows is refused, and the
// source is told that nothing was done with it. A source told "moved" would
// delete the file, as a file manager does (and the drag source here does).
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <ChildProcess.h>
#include <E2eSession.h>
#include <TempDir.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::E2eSession;
using e2e::WindowRect;

// Where the helper windows sit: right of and below the frame's 800 × 600.
constexpr int kSourceX = 1120;
constexpr int kSourceY = 900;
constexpr int kTargetX = 960;
constexpr int kTargetY = 900;

// One run of the drag source's program on the session's display; killed
// and reaped when it goes.
class HelperProcess {
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess() {
        if (m_nPid > 0) e2e::ReapBy(m_nPid, std::chrono::steady_clock::now());
    }

    bool Start(const E2eSession& session, const std::vector<std::string>& args, const fs::path& out) {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) envStrings.push_back(entry);
        }
        envStrings.push_back("DISPLAY=" + session.DisplayName());
        envStrings.push_back("QT_QPA_PLATFORM=xcb");
        std::vector<char*> envp;
        for (std::string& s : envStrings) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStrings = {KESTROVA_DRAG_SOURCE};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nError = posix_spawn(&m_nPid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (nError != 0) m_nPid = -1;
        return nError == 0;
    }

    // True once it has ended by itself before the timeout.
    bool WaitForExit(std::chrono::milliseconds timeout) {
        const bool bEnded = e2e::ReapBy(m_nPid, std::chrono::steady_clock::now() + timeout).has_value();
        m_nPid = -1;
        return bEnded;
    }

private:
    pid_t m_nPid = -1;
};

class DropTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = testsupport::MakeTempDir("kestrova-drop");
        ASSERT_FALSE(m_dir.empty());
        ASSERT_TRUE(m_session.Start({.env = {{"LANG", "ja_JP.UTF-8"}}})) << m_session.Error();
        ASSERT_TRUE(m_session.WaitForPaintedView(m_frame, m_view)) << m_session.Error();
    }
    void TearDown() override {
        if (m_session.IsRunning()) m_session.Kill();
    }

    // Drags a fresh file from a new drag source to root (x, y) and lets go
    // there: what the source was told ("" when it told nothing), and whether
    // the file is still there afterwards.
    std::string DragFileTo(const std::string& name, int x, int y, bool& bFileKept) {
        const fs::path file = m_dir / (name + ".txt");
        std::ofstream(file) << "the user's file\n";
        const fs::path out = m_dir / (name + ".out");
        HelperProcess source;
        EXPECT_TRUE(source.Start(m_session, {file.string(), std::to_string(kSourceX), std::to_string(kSourceY)}, out));
        const e2e::WindowId window = m_session.WaitForTopLevel("drag-source");
        EXPECT_NE(window, 0u) << m_session.Error();
        const WindowRect s = m_session.Geometry(window);
        m_session.MoveTo(s.CentreX(), s.CentreY());
        m_session.Press(e2e::kLeftButton);
        constexpr int kSteps = 20;
        for (int i = 1; i <= kSteps; ++i) {
            m_session.MoveTo(s.CentreX() + (x - s.CentreX()) * i / kSteps,
                             s.CentreY() + (y - s.CentreY()) * i / kSteps);
            e2e::SleepMs(20);
        }
        // The source asks the window under the pointer at each move and
        // goes by its last answer when the button goes up; lingering there
        // lets that answer be the one about the place of the drop.
        for (int i = 0; i < 6; ++i) {
            m_session.MoveTo(x + i % 2, y);
            e2e::SleepMs(100);
        }
        m_session.Release(e2e::kLeftButton);
        EXPECT_TRUE(source.WaitForExit(std::chrono::seconds(20))) << "the drag never ended";
        bFileKept = fs::exists(file);
        std::string told = e2e::ReadText(out);
        while (!told.empty() && told.back() == '\n') told.pop_back();
        return told;
    }

    fs::path m_dir;
    E2eSession m_session;
    e2e::WindowId m_frame = 0;
    e2e::WindowId m_view = 0;
};

TEST_F(DropTest, AFileDraggedOntoAnyWindowIsRefusedAndTheSourceToldSo) {
    const WindowRect f = m_session.Geometry(m_frame);
    const WindowRect v = m_session.Geometry(m_view);
    ASSERT_LT(f.x + f.width, kTargetX) << "the helper windows must not cover the frame";
    ASSERT_LT(f.y + f.height, kTargetY);

    // The measure itself: a window that takes the drop is told of as one,
    // and the source then deletes the moved file.
    {
        SCOPED_TRACE("a window that takes drops");
        HelperProcess target;
        ASSERT_TRUE(target.Start(m_session, {"--target", std::to_string(kTargetX), std::to_string(kTargetY)},
                                 m_dir / "target.out"));
        const e2e::WindowId window = m_session.WaitForTopLevel("drop-target");
        ASSERT_NE(window, 0u) << m_session.Error();
        const WindowRect t = m_session.Geometry(window);
        bool bKept = false;
        EXPECT_EQ(DragFileTo("control", t.CentreX(), t.CentreY(), bKept), "MoveAction");
        EXPECT_FALSE(bKept);
    }

    struct Row {
        const char* name;
        int x;
        int y;
    };
    const Row rows[] = {
        {"view", v.CentreX(), v.CentreY()},
        {"menu bar", f.x + f.width - 60, f.y + 8},
        {"toolbar", f.x + f.width - 60, f.y + 32},
        {"status bar", f.x + 60, f.y + f.height - 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool bKept = false;
        EXPECT_EQ(DragFileTo(row.name, row.x, row.y, bKept), "IgnoreAction");
        EXPECT_TRUE(bKept);
    }

    SCOPED_TRACE("About box");
    // The keys go to the frame once it has the focus again, which the drag
    // source took; a click on the view without a move turns nothing.
    m_session.ClickAt(v.CentreX() + 150, v.CentreY() + 150);
    ASSERT_TRUE(m_session.WaitForFocus(m_frame));
    ASSERT_TRUE(m_session.OpenMenu(m_frame, XK_h)) << "the Help menu did not open";
    m_session.KeyTap(XK_a);
    const e2e::WindowId box = m_session.WaitForTopLevel("バージョン情報 Kestrova", std::chrono::seconds(10));
    ASSERT_NE(box, 0u) << m_session.Error();
    const WindowRect b = m_session.Geometry(box);
    bool bKept = false;
    EXPECT_EQ(DragFileTo("about", b.x + 20, b.CentreY(), bKept), "IgnoreAction");
    EXPECT_TRUE(bKept);
    EXPECT_TRUE(m_session.IsRunning());
}

}  // namespace
