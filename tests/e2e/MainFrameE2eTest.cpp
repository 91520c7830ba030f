// The main frame of the real binary under real X input: its first size on
// screens of several device pixel ratios, its menus opening from the menu
// bar, an accelerator typed while the view has the focus, and the pane keys.
#include <E2eSession.h>
#include <TempDir.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::E2eSession;
using e2e::Image;
using e2e::Rgb;
using e2e::WindowRect;

// Pixels of a light user-interface face, not the black of an undrawn window.
int CountBright(const Image& image) {
    int n = 0;
    for (const Rgb& p : image.pixels) n += (p.r > 160 && p.g > 160 && p.b > 160) ? 1 : 0;
    return n;
}

// Types text key by key; letters, digits and the punctuation of a path.
void Type(E2eSession& session, const std::string& text) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z') session.KeyTap(XK_a + (c - 'a'));
        else if (c >= 'A' && c <= 'Z') session.KeyTap(XK_A + (c - 'A'), {XK_Shift_L});
        else if (c >= '0' && c <= '9') session.KeyTap(XK_0 + (c - '0'));
        else if (c == '/') session.KeyTap(XK_slash);
        else if (c == '.') session.KeyTap(XK_period);
        else if (c == '-') session.KeyTap(XK_minus);
        else if (c == '_') session.KeyTap(XK_underscore, {XK_Shift_L});
        else ADD_FAILURE() << "cannot type " << c;
    }
}

class MainFrameE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_session.Start({.env = {{"LANG", "ja_JP.UTF-8"}}})) << m_session.Error();
        ASSERT_TRUE(m_session.WaitForPaintedView(m_frame, m_view)) << m_session.Error();
    }
    void TearDown() override {
        if (const char* pszDir = std::getenv("KESTROVA_SCREENSHOT_DIR"); pszDir && HasFailure())
            m_session.SaveScreenshot(std::string(pszDir) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm");
        if (m_session.IsRunning()) m_session.Kill();
    }

    // A click that gives the view the focus; without a move it turns nothing.
    void ClickView() {
        const WindowRect v = m_session.Geometry(m_view);
        m_session.ClickAt(v.CentreX() + 150, v.CentreY() + 150);
    }

    E2eSession m_session;
    e2e::WindowId m_frame = 0;
    e2e::WindowId m_view = 0;
};

// The session's screen is 1280 × 1024 device pixels. At ratio 1 and 1.5 the
// frame's 800 × 600 fits; at 2 it would need 1600 × 1200, so the frame opens
// smaller, and all of it (the status bar at its bottom too) is on screen.
TEST(FrameSizeE2eTest, FirstSizeIs800x600WhereItFitsAndNeverLargerThanTheScreen) {
    constexpr int kScreenWidth = 1280;
    constexpr int kScreenHeight = 1024;
    struct Row {
        const char* scale;
        int nExpectedWidth;  // device pixels; 0: as much as fits
        int nExpectedHeight;
    };
    const Row rows[] = {{"1", 800, 600}, {"1.5", 1200, 900}, {"2", 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + row.scale);
        E2eSession session;
        ASSERT_TRUE(session.Start({.env = {{"LANG", "ja_JP.UTF-8"}, {"QT_SCALE_FACTOR", row.scale}}})) << session.Error();
        const e2e::WindowId frame = session.WaitForTopLevel("Kestrova");
        ASSERT_NE(frame, 0u) << session.Error();
        const e2e::WindowId view = session.WaitForWindow("CKestrovaView");
        ASSERT_NE(view, 0u) << session.Error();
        // The view is laid out and has painted its red x axis, which runs
        // right from the centre.
        EXPECT_TRUE(session.WaitUntil([&] {
            const WindowRect v = session.Geometry(view);
            const Image row = session.Capture(v.CentreX() + 10, v.CentreY() - 2, v.width / 4, 5);
            return std::count_if(row.pixels.begin(), row.pixels.end(), [](const Rgb& p) { return p.IsRed(); }) > 20;
        })) << "the view never painted";
        const WindowRect f = session.Geometry(frame);
        EXPECT_GE(f.x, 0);
        EXPECT_GE(f.y, 0);
        EXPECT_LE(f.x + f.width, kScreenWidth) << f.width;
        EXPECT_LE(f.y + f.height, kScreenHeight) << f.height;
        if (row.nExpectedWidth != 0) {
            EXPECT_EQ(f.width, row.nExpectedWidth);
            EXPECT_EQ(f.height, row.nExpectedHeight);
        } else {
            EXPECT_LT(f.width, 1600);
            EXPECT_LT(f.height, 1200);
            EXPECT_GT(f.width, kScreenWidth / 2) << "as much of the screen as fits, not a token size";
            EXPECT_GT(f.height, kScreenHeight / 2);
        }
        // The view sits above the status bar, all of it inside the frame.
        const WindowRect v = session.Geometry(view);
        EXPECT_GT(v.width, 0);
        EXPECT_LT(v.y + v.height, f.y + f.height) << "room below the view for the status bar";
        ASSERT_TRUE(session.Close(frame));
        EXPECT_EQ(session.WaitForExit().nExitCode, 0);
    }
}

TEST_F(MainFrameE2eTest, MenusOpenFromTheBarWithTheMouseAndWithAltKeys) {
    const WindowRect f = m_session.Geometry(m_frame);
    // The toolbar is drawn before anything is asked of the bar.
    ASSERT_TRUE(m_session.WaitUntil([&] { return CountBright(m_session.Capture(f.x, f.y + 24, 200, 16)) > 1600; }));
    // A pop-up is its own window, mapped while it is open, dropping under
    // the menu bar over toolbar and view; it is open once it is drawn and
    // takes the keyboard.
    const auto shownPopup = [&] {
        for (const e2e::WindowId popup : m_session.PopupWindows()) {
            const WindowRect r = m_session.Geometry(popup);
            if (r.y >= f.y + 16 && r.x < f.x + 400 && CountBright(m_session.Capture(r)) > 1000) return true;
        }
        return false;
    };
    struct Row {
        const char* name;
        std::function<void()> open;
    };
    const Row rows[] = {
        {"click on the File title", [&] {
             m_session.MoveTo(f.x + 30, f.y + 8);
             m_session.Press(e2e::kLeftButton);
             m_session.Release(e2e::kLeftButton);
         }},
        {"Alt+F", [&] { m_session.KeyTap(XK_f, {XK_Alt_L}); }},
        {"Alt+E", [&] { m_session.KeyTap(XK_e, {XK_Alt_L}); }},
        {"Alt+V", [&] { m_session.KeyTap(XK_v, {XK_Alt_L}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_session.WaitUntil([&] { return m_session.PopupWindows().empty(); })) << "the last pop-up stays";
        // The keys go nowhere until the application has taken the X focus.
        ASSERT_TRUE(m_session.WaitForFocus(m_frame));
        row.open();
        EXPECT_TRUE(m_session.WaitUntil(shownPopup, std::chrono::seconds(10))) << "no pop-up over the view";
        EXPECT_TRUE(m_session.WaitForKeyboardGrab());
        m_session.KeyTap(XK_Escape);
        m_session.KeyTap(XK_Escape);
        EXPECT_TRUE(m_session.WaitUntil([&] { return m_session.PopupWindows().empty(); }, std::chrono::seconds(10)))
            << "the pop-up stays";
    }
    EXPECT_TRUE(m_session.IsRunning());
}

// The menu bar's own keys, typed while the view has the focus: F10 opens
// the first menu, as on the desktops this runs on; Alt+letter opens its
// menu, and Alt alone takes the bar, where Down opens the first menu. Escape
// closes what they opened.
TEST_F(MainFrameE2eTest, F10AndAltOpenTheMenusFromTheKeyboard) {
    ClickView();
    ASSERT_TRUE(m_session.WaitForFocus(m_frame));
    // The pop-up that opened (drawn, and taking the keys); empty when none.
    const auto openedPopup = [&] {
        WindowRect shown;
        m_session.WaitUntil([&] {
            for (const e2e::WindowId popup : m_session.PopupWindows()) {
                const WindowRect r = m_session.Geometry(popup);
                if (CountBright(m_session.Capture(r)) > 1000) shown = r;
            }
            return shown.width > 0;
        });
        if (shown.width > 0 && !m_session.WaitForKeyboardGrab()) return WindowRect{};
        return shown;
    };
    const auto closed = [&] { return m_session.WaitUntil([&] { return m_session.PopupWindows().empty(); }); };
    m_session.KeyTap(XK_f, {XK_Alt_L});
    const WindowRect file = openedPopup();
    ASSERT_GT(file.width, 0) << "Alt+F opened no menu";
    m_session.KeyTap(XK_Escape);
    ASSERT_TRUE(closed()) << "Escape left the File menu open";
    m_session.KeyTap(XK_Escape);
    struct Row {
        const char* name;
        std::function<void()> open;
    };
    const Row rows[] = {
        {"F10", [&] { m_session.KeyTap(XK_F10); }},
        {"Alt alone, then Down",
         [&] {
             m_session.KeyTap(XK_Alt_L);
             m_session.KeyTap(XK_Down);
         }},
        {"F10 again", [&] { m_session.KeyTap(XK_F10); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.open();
        const WindowRect shown = openedPopup();
        ASSERT_GT(shown.width, 0) << "no menu opened";
        EXPECT_EQ(shown.x, file.x) << "not the first menu";
        EXPECT_EQ(shown.y, file.y);
        EXPECT_EQ(shown.width, file.width);
        m_session.KeyTap(XK_Escape);
        EXPECT_TRUE(closed()) << "Escape left the menu open";
        // Out of the bar too, so that the next keys reach the window again.
        m_session.KeyTap(XK_Escape);
    }
    // The keys still reach the window and the bar's other menus.
    m_session.KeyTap(XK_e, {XK_Alt_L});
    const WindowRect edit = openedPopup();
    EXPECT_GT(edit.x, file.x) << "Alt+E no longer opens the Edit menu";
    m_session.KeyTap(XK_Escape);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(m_session.IsRunning());
}

TEST_F(MainFrameE2eTest, CtrlSWithTheViewFocusedAsksForAPathAndWritesAnEmptyFile) {
    const fs::path dir = testsupport::MakeTempDir("kestrova-save");
    ASSERT_FALSE(dir.empty());
    const fs::path target = dir / "saved.kes";
    // Keys reach the application only once it has taken the X focus, a
    // moment after its window appears (there is no window manager); a key
    // sent before that is lost.
    ASSERT_TRUE(m_session.WaitForFocus(m_frame));
    ClickView();
    m_session.KeyTap(XK_s, {XK_Control_L});
    const e2e::WindowId dialog = m_session.WaitForTopLevel("名前を付けて保存", std::chrono::seconds(10));
    ASSERT_NE(dialog, 0u) << "Ctrl+S on an untitled document asks for a path";
    // Typing starts once the dialog is drawn, and so takes keys.
    ASSERT_TRUE(m_session.WaitUntil([&] { return CountBright(m_session.Capture(m_session.Geometry(dialog))) > 10000; }));
    ASSERT_TRUE(m_session.WaitForFocus(dialog)) << "the file dialog takes the keyboard";
    m_session.KeyTap(XK_a, {XK_Control_L});
    Type(m_session, target.string());
    // While the path is typed the dialog may list completions of it (of a
    // crowded temporary folder, slowly); Return in that list picks from it
    // instead of saving. Typed out, the path has none.
    EXPECT_TRUE(m_session.WaitUntil([&] { return m_session.PopupWindows().empty(); }, std::chrono::seconds(10)))
        << "a completion list stays over the dialog";
    m_session.KeyTap(XK_Return);
    const bool bSaved = m_session.WaitUntil([&] { return fs::exists(target); }, std::chrono::seconds(10));
    if (!bSaved) m_session.SaveScreenshot("MainFrameE2eTest-save-failure.ppm");
    EXPECT_TRUE(bSaved);
    std::error_code ec;
    EXPECT_EQ(fs::file_size(target, ec), 0u);
    EXPECT_TRUE(m_session.WaitUntil([&] { return m_session.WindowName(m_frame) == "saved.kes - Kestrova"; }))
        << m_session.WindowName(m_frame);
}

// Next and previous pane (F6, Shift+F6) have no other pane to go to: the
// window looks exactly as before, and the application goes on taking keys.
TEST_F(MainFrameE2eTest, PaneKeysLeaveTheWindowAsItWas) {
    ClickView();
    ASSERT_TRUE(m_session.WaitForFocus(m_frame));
    const WindowRect f = m_session.Geometry(m_frame);
    const Image before = m_session.SettledCapture(f);
    ASSERT_FALSE(before.Empty()) << "the window never settled";
    m_session.KeyTap(XK_F6);
    m_session.KeyTap(XK_F6, {XK_Shift_L});
    m_session.KeyTap(XK_F6);
    // Half a second is long enough for any repaint the keys could have asked for.
    const Image after = m_session.SettledCapture(f, std::chrono::milliseconds(500));
    EXPECT_TRUE(before.pixels == after.pixels) << "the pane keys changed the window";
    EXPECT_TRUE(m_session.OpenMenu(m_frame, XK_f)) << "the File menu no longer opens";
    m_session.KeyTap(XK_Escape);
    m_session.KeyTap(XK_Escape);
    EXPECT_TRUE(m_session.WaitUntil([&] { return m_session.PopupWindows().empty(); })) << "the pop-up stays";
    EXPECT_TRUE(m_session.IsRunning());
}

}  // namespace
