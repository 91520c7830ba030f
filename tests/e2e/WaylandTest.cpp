// The real binary on Wayland, with DISPLAY unset. Under a headless weston it
// shows the cube from its first frame, under its title and application id,
// at output scale 1 and 2 as a ratio-1 output shows it, magnified by the
// scale (the cube's front face is 100 device pixels wide at 1, 200 at 2).
// Nested in a private X server's weston,
// whose seat is that server's pointer and keyboard, real input goes through
// the compositor: right clicks pick and highlight, a middle drag pans with
// the pointer, the wheel zooms, Caps Lock and Num Lock light their panes;
// under the desktop shell a click in the view leaves the frame the active
// window, its accelerators working.
// WAYLAND_DISPLAY naming a compositor that has gone ends start-up with one
// line and status 1.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <E2eSession.h>
#include <Weston.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Generous: the compositor, the application and the software renderer
// share a loaded machine.
constexpr std::chrono::seconds kPatience{30};
// The nested compositor's output, in device pixels at every scale.
constexpr int kOutputWidth = 1280;
constexpr int kOutputHeight = 1024;

using e2e::E2eSession;
using e2e::Image;
using e2e::Rgb;
using e2e::SceneView;
using e2e::Weston;

bool IsOlive(Rgb c) { return c.r >= 100 && c.r <= 160 && c.g >= 100 && c.g <= 160 && c.b <= 40; }
bool IsCyan(Rgb c) { return c.r <= 60 && c.g >= 200 && c.b >= 200; }
bool IsYellow(Rgb c) { return c.r >= 200 && c.g >= 200 && c.b <= 60; }

// A rectangle of device pixels (of the output, which the nested weston
// shows at the X root's origin).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) × [y0, y1)
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
    int CentreX() const { return (x0 + x1) / 2; }
    int CentreY() const { return (y0 + y1) / 2; }
    e2e::WindowRect Rect() const { return {x0, y0, Width(), Height()}; }
};

Box DeviceBox(const SceneView& v, int nScale) { return {v.x0 * nScale, v.y0 * nScale, v.x1 * nScale, v.y1 * nScale}; }

// The olive pixels' bounding box inside area; empty when there are none.
Box OliveBox(const Image& image, const Box& area) {
    Box box{area.x1, area.y1, area.x0, area.y0};
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x)
            if (IsOlive(image.AtRoot(x, y))) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
    return box.x1 > box.x0 ? box : Box{};
}

// The frame's views in the scene: its top-level window and the view's
// subsurface (the only subsurface it has).
struct AppViews {
    SceneView frame;
    SceneView view;
};

::testing::AssertionResult FindViews(Weston& weston, E2eSession& session, AppViews& views) {
    views.frame = weston.WaitForView(session.Pid(), "top-level window");
    if (views.frame.x1 == views.frame.x0) return ::testing::AssertionFailure() << weston.Error();
    views.view = weston.WaitForView(session.Pid(), "sub-surface");
    if (views.view.x1 == views.view.x0) return ::testing::AssertionFailure() << weston.Error();
    return ::testing::AssertionSuccess();
}

TEST(WaylandHeadlessTest, ShowsTheCubeFromTheFirstFrameInDevicePixels) {
    for (const int nScale : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "output scale " << nScale);
        Weston weston;
        ASSERT_TRUE(weston.Start({.nScale = nScale})) << weston.Error();
        E2eSession session;
        auto env = weston.ClientEnv();
        env.push_back({"LANG", "ja_JP.UTF-8"});
        env.push_back({"KESTROVA_FIRST_FRAME", "print"});
        ASSERT_TRUE(session.Launch({.env = env})) << session.Error();
        EXPECT_TRUE(session.WaitUntil([&] { return session.Output().find("first-frame ") != std::string::npos; },
                                      kPatience))
            << "no first frame; stdout: " << session.Output();

        AppViews views;
        ASSERT_TRUE(FindViews(weston, session, views));
        EXPECT_NE(views.frame.label.find("'無題 - Kestrova'"), std::string::npos) << views.frame.label;
        // The shell names the window's application id after "of".
        EXPECT_NE(views.frame.label.find(std::string(" of ") + KESTROVA_APP_ID), std::string::npos) << views.frame.label;
        const Box view = DeviceBox(views.view, nScale);

        // The front face, 10 units at 10 pixels a unit, centred in the view:
        // the picture a ratio-1 output shows, magnified by the scale.
        Image shot;
        Box face;
        const bool bShown = session.WaitUntil(
            [&] {
                shot = weston.Screenshot();
                face = OliveBox(shot, view);
                // The olive inside of the face: 100 pixels less its edges, 2
                // pixels wide, all magnified by the scale.
                return std::abs(face.Width() - 98 * nScale) <= 3 && std::abs(face.Height() - 98 * nScale) <= 3;
            },
            kPatience);
        ASSERT_TRUE(bShown) << "face " << face.Width() << " x " << face.Height() << "; " << weston.Error();
        EXPECT_LE(std::abs(face.CentreX() - view.CentreX()), 2);
        EXPECT_LE(std::abs(face.CentreY() - view.CentreY()), 2);
        // The x axis leaves the face to the right, the y axis upwards.
        int nRed = 0, nGreen = 0;
        for (int d = 55 * nScale; d < 95 * nScale; ++d) {
            for (int across = -2 * nScale; across <= nScale; ++across) {
                nRed += shot.AtRoot(view.CentreX() + d, view.CentreY() + across).IsRed();
                nGreen += shot.AtRoot(view.CentreX() + across, view.CentreY() - d).IsGreen();
            }
        }
        EXPECT_GE(nRed, 40 * nScale * nScale) << "x axis";
        EXPECT_GE(nGreen, 40 * nScale * nScale) << "y axis";
        session.Kill();
    }
}

// A compositor that has gone leaves WAYLAND_DISPLAY naming nothing, or a
// socket nobody listens on when it was killed: either way start-up ends
// with one line of the application's own, naming the display, and status
// 1, whether the platform is asked for or left to the toolkit to choose.
TEST(WaylandGoneTest, ACompositorThatHasGoneEndsStartUpWithOneLine) {
    struct Row {
        const char* name;
        bool bAbrupt;      // killed (socket left behind) or ended
        bool bAskWayland;  // QT_QPA_PLATFORM=wayland, or unset
    };
    const Row rows[] = {
        {"killed, its socket left, platform asked for", true, true},
        {"killed, its socket left, platform chosen by the toolkit", true, false},
        {"ended, platform asked for", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Weston weston;
        ASSERT_TRUE(weston.Start()) << weston.Error();
        auto env = weston.ClientEnv();
        weston.Stop(row.bAbrupt);
        std::string strSocket;
        for (auto& [name, value] : env) {
            if (name == "WAYLAND_DISPLAY") strSocket = value;
            if (name == "QT_QPA_PLATFORM" && !row.bAskWayland) value.clear();
        }
        env.push_back({"LANG", "ja_JP.UTF-8"});
        E2eSession session;
        ASSERT_TRUE(session.Launch({.env = env})) << session.Error();
        const e2e::ExitResult exit = session.WaitForExit(kPatience);
        EXPECT_TRUE(exit.bExited);
        EXPECT_EQ(exit.nSignal, 0) << exit.err;
        EXPECT_EQ(exit.nExitCode, 1) << exit.err;
        EXPECT_EQ(std::count(exit.err.begin(), exit.err.end(), '\n'), 1) << exit.err;
        EXPECT_EQ(exit.err.rfind("kestrova: ", 0), 0u) << exit.err;
        EXPECT_NE(exit.err.find("WAYLAND_DISPLAY=" + strSocket), std::string::npos) << exit.err;
        EXPECT_EQ(exit.out, "");
    }
}

// Real input from the X server through weston's seat: pointer positions
// are the output's device pixels, so every spot below is exact at scale 2
// as well.
class WaylandNestedTest : public ::testing::Test {
protected:
    ::testing::AssertionResult Start(int nScale, bool bDesktopShell = false) {
        if (!m_session.StartServer()) return ::testing::AssertionFailure() << m_session.Error();
        if (!m_weston.Start(
                {.nScale = nScale, .nestedDisplay = m_session.DisplayName(), .bDesktopShell = bDesktopShell}))
            return ::testing::AssertionFailure() << m_weston.Error();
        auto env = m_weston.ClientEnv();
        env.push_back({"LANG", "ja_JP.UTF-8"});
        if (!m_session.Launch({.env = env})) return ::testing::AssertionFailure() << m_session.Error();
        // kiosk-shell makes the window fill the output with a configure of
        // its own after the window's first frame; on a loaded machine the
        // window can hold still at its own size for a while before it
        // follows, and every spot below is taken from the final boxes. The
        // desktop shell leaves it where it placed it, once it holds still.
        AppViews views;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            if (auto found = FindViews(m_weston, m_session, views); !found) return found;
            m_frame = DeviceBox(views.frame, nScale);
            m_view = DeviceBox(views.view, nScale);
            // The view spans the frame's width between the bars.
            if (bDesktopShell) break;
            if (m_frame.x0 == 0 && m_frame.y0 == 0 && m_frame.Width() == kOutputWidth &&
                m_frame.Height() == kOutputHeight && m_view.Width() == kOutputWidth)
                break;
            if (std::chrono::steady_clock::now() >= deadline)
                return ::testing::AssertionFailure() << "the window never filled the output: " << m_frame.x0 << ","
                                                     << m_frame.y0 << " - " << m_frame.x1 << "," << m_frame.y1;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        // weston's x11 back end moves its pointer by the X pointer's
        // motion since the X pointer last entered its window, and its window
        // maps under the X pointer: the two may start apart by any offset
        // (seen with weston 10.0.1). Pushed into two opposite corners, where
        // weston holds its pointer at the output's edge, they meet.
        m_session.MoveTo(0, 0);
        m_session.MoveTo(kOutputWidth - 1, kOutputHeight - 1);
        if (!m_session.WaitUntil([&] { return IsOlive(m_session.PixelAt(m_view.CentreX() + 30, m_view.CentreY() + 10)); },
                                 kPatience)) {
            m_session.SaveScreenshot("wayland-cube-failure.ppm");
            return ::testing::AssertionFailure() << "the cube never showed (screenshot wayland-cube-failure.ppm); view "
                                                 << m_view.x0 << "," << m_view.y0 << " - " << m_view.x1 << ","
                                                 << m_view.y1;
        }
        return ::testing::AssertionSuccess();
    }
    void TearDown() override { m_session.Kill(); }

    // The compositor draws the pointer into the picture: it is parked in
    // the frame's top-left corner, over the menu bar, before reading back.
    void ParkPointer() {
        m_session.MoveTo(m_frame.x0 + 2, m_frame.y0 + 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    void Click(unsigned button, int x, int y) {
        m_session.MoveTo(x, y);
        m_session.Press(button);
        m_session.Release(button);
        ParkPointer();
    }
    Box Face() { return OliveBox(m_session.Capture(m_view.x0, m_view.y0, m_view.Width(), m_view.Height()), m_view); }

    E2eSession m_session;
    Weston m_weston;
    Box m_frame;
    Box m_view;
};

TEST_F(WaylandNestedTest, ClicksPickDragsPanAndTheWheelZoomsAtEachScale) {
    for (const int nScale : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "output scale " << nScale);
        if (nScale != 1) {
            m_session.Kill();
            m_weston.Stop();
        }
        ASSERT_TRUE(Start(nScale));
        ParkPointer();
        const Box start = Face();
        EXPECT_LE(std::abs(start.Width() - 98 * nScale), 3) << "the ratio-1 picture magnified";
        const int cx = m_view.CentreX();
        const int cy = m_view.CentreY();

        // Picks: the face's diagonal through the centre, then a triangle.
        Click(Button3, cx, cy);
        EXPECT_TRUE(m_session.WaitUntil([&] { return IsCyan(m_session.PixelAt(cx, cy)); }, kPatience)) << "centre not cyan";
        const int nInsideX = cx + 30 * nScale, nInsideY = cy + 10 * nScale;
        Click(Button3, nInsideX, nInsideY);
        EXPECT_TRUE(m_session.WaitUntil([&] { return IsYellow(m_session.PixelAt(nInsideX, nInsideY)); }, kPatience))
            << "face interior not yellow";
        EXPECT_FALSE(IsCyan(m_session.PixelAt(cx, cy))) << "the diagonal kept its highlight";
        // A miss changes nothing on screen (half a second is long enough
        // for any repaint it could have asked for).
        const Image before = m_session.SettledCapture(m_view.Rect());
        ASSERT_FALSE(before.Empty()) << "the view never settled";
        Click(Button3, m_view.x0 + 10, m_view.y0 + 10);
        EXPECT_TRUE(before.pixels == m_session.SettledCapture(m_view.Rect(), std::chrono::milliseconds(500)).pixels);

        // A middle drag moves the face with the pointer, pixel for pixel.
        m_session.Drag(Button2, cx, cy, cx + 60, cy + 40, 8, 15);
        ParkPointer();
        Box panned;
        EXPECT_TRUE(m_session.WaitUntil([&] {
            panned = Face();
            // The highlighted triangle is not olive: the box of the olive
            // rest is off by up to a ratio-1 pixel, magnified.
            return std::abs(panned.CentreX() - (start.CentreX() + 60)) <= nScale &&
                   std::abs(panned.CentreY() - (start.CentreY() + 40)) <= nScale;
        }, kPatience)) << "face centre moved by " << panned.CentreX() - start.CentreX() << ", " << panned.CentreY() - start.CentreY();

        // A notch away from the user zooms in: the face grows about the view centre.
        // One notch grows the face by only a few pixels here (6 at scale 2), so
        // clear growth on both sides is asked for, not a fixed amount.
        m_session.MoveTo(cx, cy);
        m_session.Wheel(1);
        ParkPointer();
        Box zoomed;
        EXPECT_TRUE(m_session.WaitUntil([&] {
            zoomed = Face();
            return zoomed.Width() > panned.Width() + 2 && zoomed.Height() > panned.Height() + 2;
        }, kPatience)) << "face " << zoomed.Width() << " px wide after the wheel, " << panned.Width() << " before";
    }
}

// Under the desktop shell the toolkit draws the frame's title bar: its title
// and buttons dark while the frame is the active window, grey while it is
// not. weston gives the keyboard focus to whatever surface a click lands on.
TEST_F(WaylandNestedTest, AClickInTheViewLeavesTheFrameActive) {
    ASSERT_TRUE(Start(1, /*bDesktopShell=*/true));
    // The title bar's 30 pixels, right of the window's icon.
    const Box title{m_frame.x0 + 40, m_frame.y0, m_frame.x1, m_frame.y0 + 30};
    auto darkPixels = [&](const Image& shot) {
        int n = 0;
        for (const Rgb c : shot.pixels) n += c.r < 80 && c.g < 80 && c.b < 80;
        return n;
    };
    // The title's glyphs and the three buttons' strokes, at the least.
    constexpr int kActive = 100;
    // The shell activates a new window as it maps it.
    ParkPointer();
    EXPECT_TRUE(m_session.WaitUntil([&] { return darkPixels(m_session.Capture(title.Rect())) >= kActive; }, kPatience))
        << "the new frame is not active";

    // A left click turns nothing; the pick after it shows once both clicks
    // have been through the application, which has drawn its frame since.
    const int cx = m_view.CentreX();
    const int cy = m_view.CentreY();
    Click(Button1, cx, cy);
    Click(Button3, cx, cy);
    EXPECT_TRUE(m_session.WaitUntil([&] { return IsCyan(m_session.PixelAt(cx, cy)); }, kPatience)) << "no pick";
    const Image shown = m_session.SettledCapture(title.Rect());
    ASSERT_FALSE(shown.Empty()) << "the title bar never settled";
    EXPECT_GE(darkPixels(shown), kActive) << "the title bar turned grey";

    // Keys still reach the frame's accelerators: Ctrl+O opens the file
    // dialog, a top-level window of its own.
    auto topLevels = [&] {
        int n = 0;
        for (const SceneView& v : m_weston.Scene()) n += v.pid == m_session.Pid() && v.role == "xdg_toplevel";
        return n;
    };
    m_session.KeyTap(XK_o, {XK_Control_L});
    EXPECT_TRUE(m_session.WaitUntil([&] { return topLevels() == 2; }, kPatience)) << "Ctrl+O opened no dialog";
    m_session.KeyTap(XK_Escape);
    EXPECT_TRUE(m_session.WaitUntil([&] { return topLevels() == 1; }, kPatience)) << "Escape left the dialog open";
}

TEST_F(WaylandNestedTest, LockIndicatorPanesFollowTheCompositorsLockState) {
    ASSERT_TRUE(Start(1));
    // The indicator panes sit at the right end of the status bar, below the view.
    const Box strip{m_frame.x1 - 320, m_view.y1, m_frame.x1, m_frame.y1};
    auto capture = [&] { return m_session.Capture(strip.x0, strip.y0, strip.Width(), strip.Height()); };
    // The columns in which two pictures differ, leftmost and rightmost; -1 when equal.
    auto changed = [](const Image& a, const Image& b) {
        std::pair<int, int> span{-1, -1};
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (!(a.At(x, y) == b.At(x, y))) {
                    span.first = span.first < 0 ? x : std::min(span.first, x);
                    span.second = std::max(span.second, x);
                }
        return span;
    };
    ParkPointer();
    const Image blank = m_session.SettledCapture(strip.Rect());
    ASSERT_FALSE(blank.Empty());

    struct Row {
        const char* name;
        e2e::KeySymbol key;
    };
    const Row rows[] = {{"Caps Lock", XK_Caps_Lock}, {"Num Lock", XK_Num_Lock}};
    int nLastRight = -1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_session.KeyTap(row.key);
        std::pair<int, int> span;
        EXPECT_TRUE(m_session.WaitUntil([&] {
            span = changed(blank, capture());
            return span.first >= 0;
        }, kPatience)) << "the pane did not change";
        // Each lock lights its own pane: Num Lock's lies right of Caps Lock's.
        EXPECT_GT(span.first, nLastRight);
        nLastRight = span.second;
        m_session.KeyTap(row.key);
        EXPECT_TRUE(m_session.WaitUntil([&] { return changed(blank, capture()).first < 0; }, kPatience))
            << "the pane did not go blank again";
    }
    // The compositor's keyboard map lets Scroll Lock lock nothing, so its
    // pane stays blank rather than show what the compositor does not hold.
    m_session.KeyTap(XK_Scroll_Lock);
    const Image shown = m_session.SettledCapture(strip.Rect(), std::chrono::milliseconds(500));
    ASSERT_FALSE(shown.Empty()) << "the status bar never settled";
    EXPECT_LT(changed(blank, shown).first, 0);
    m_session.KeyTap(XK_Scroll_Lock);
}

}  // namespace
