// Right clicks through real X input pick what the screen shows: the view
// centre picks the front face's diagonal (drawn wide and cyan), a spot
// inside a front triangle picks it (yellow), and a click on the black
// background changes nothing on screen.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <E2eSession.h>

#include <chrono>
#include <cmath>

namespace {

using e2e::E2eSession;
using e2e::Rgb;
using e2e::WindowRect;

bool IsCyan(Rgb c) { return c.r <= 60 && c.g >= 200 && c.b >= 200; }
bool IsMagenta(Rgb c) { return c.r >= 200 && c.g <= 60 && c.b >= 200; }
bool IsYellow(Rgb c) { return c.r >= 200 && c.g >= 200 && c.b <= 60; }
// The plain face colour (0.5, 0.5, 0).
bool IsOlive(Rgb c) { return c.r >= 100 && c.r <= 160 && c.g >= 100 && c.g <= 160 && c.b <= 40; }

class PickClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        e2e::LaunchOptions options;
        options.env = {{"LANG", "ja_JP.UTF-8"}};
        ASSERT_TRUE(m_session.Start(options)) << m_session.Error();
        const Window view = m_session.WaitForWindow("CKestrovaView");
        ASSERT_NE(view, 0u) << m_session.Error();
        ASSERT_TRUE(m_session.WaitUntil([&] {
            m_rect = m_session.Geometry(view);
            return m_rect.width > 200 && m_rect.height > 200;
        })) << "view too small";
        // At the start camera the front face spans 100 × 100 pixels around
        // the centre; (+30, +10) lies inside its lower right triangle, clear
        // of every edge.
        m_nFaceX = m_rect.CentreX() + 30;
        m_nFaceY = m_rect.CentreY() + 10;
        ASSERT_TRUE(m_session.WaitUntil([&] { return IsOlive(m_session.PixelAt(m_nFaceX, m_nFaceY)); }))
            << "the cube never showed";
    }
    void TearDown() override { m_session.Kill(); }

    void RightClick(int x, int y) {
        m_session.MoveTo(x, y);
        m_session.Press(Button3);
        m_session.Release(Button3);
    }

    E2eSession m_session;
    WindowRect m_rect{};
    int m_nFaceX = 0;
    int m_nFaceY = 0;
};

TEST_F(PickClickTest, ClicksHighlightWhatTheyHitAndMissesChangeNothing) {
    const int cx = m_rect.CentreX();
    const int cy = m_rect.CentreY();

    RightClick(cx, cy);
    EXPECT_TRUE(m_session.WaitUntil([&] { return IsCyan(m_session.PixelAt(cx, cy)); }))
        << "the centre did not turn cyan";

    RightClick(m_nFaceX, m_nFaceY);
    EXPECT_TRUE(m_session.WaitUntil([&] { return IsYellow(m_session.PixelAt(m_nFaceX, m_nFaceY)); }))
        << "the face interior did not turn yellow";
    EXPECT_FALSE(IsCyan(m_session.PixelAt(cx, cy))) << "the diagonal kept its highlight";

    // A miss: the view keeps showing exactly what it showed. Half a second
    // is long enough for any repaint the click could have asked for.
    const e2e::Image before = m_session.SettledCapture(m_rect);
    ASSERT_FALSE(before.Empty()) << "the view never settled";
    RightClick(m_rect.x + 10, m_rect.y + 10);
    const e2e::Image after = m_session.SettledCapture(m_rect, std::chrono::milliseconds(500));
    EXPECT_TRUE(before.pixels == after.pixels) << "a click on the background changed the view";
    EXPECT_TRUE(IsYellow(m_session.PixelAt(m_nFaceX, m_nFaceY)));
}

// At a device pixel ratio r (the toolkit's scale factor here) the pick
// region is 10 r device pixels square around the device pixel clicked: a
// real click whose region just reaches vertex 6 picks it (the point turns
// magenta), one a device pixel further out changes nothing on screen.
TEST(PickClickRatioTest, RegionIsTenRatioOnePixelsAroundTheDevicePixelClicked) {
    for (const char* pszRatio : {"1", "1.25", "1.5", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + pszRatio);
        const double r = std::stod(pszRatio);
        E2eSession session;
        ASSERT_TRUE(session.Start({.env = {{"LANG", "ja_JP.UTF-8"}, {"QT_SCALE_FACTOR", pszRatio}}}))
            << session.Error();
        const Window view = session.WaitForWindow("CKestrovaView");
        ASSERT_NE(view, 0u) << session.Error();
        WindowRect rect{};
        ASSERT_TRUE(session.WaitUntil([&] {
            rect = session.Geometry(view);
            return rect.width > 300 && rect.height > 300;
        })) << "view too small";
        // Vertex 6 in client coordinates: 50 r right of and above the
        // projection's centre.
        const double fVertexX = rect.width / 2.0 + 50 * r;
        const int nVertexY = static_cast<int>(std::lround(rect.height / 2.0 - 50 * r));
        const double fReach = fVertexX + 5 * r;
        const int nInside = static_cast<int>(std::ceil(fReach)) - 1;
        const int nOutside = static_cast<int>(std::floor(fReach)) + 1;
        const int nVertexRootX = rect.x + static_cast<int>(std::floor(fVertexX));
        const int nVertexRootY = rect.y + nVertexY;
        ASSERT_TRUE(session.WaitUntil([&] {
            return IsOlive(
                session.PixelAt(rect.CentreX() + static_cast<int>(30 * r), rect.CentreY() + static_cast<int>(10 * r)));
        })) << "the cube never showed";

        const e2e::Image before = session.SettledCapture(rect);
        ASSERT_FALSE(before.Empty()) << "the view never settled";
        session.MoveTo(rect.x + nOutside, rect.y + nVertexY);
        session.Press(Button3);
        session.Release(Button3);
        const e2e::Image after = session.SettledCapture(rect, std::chrono::milliseconds(500));
        EXPECT_TRUE(before.pixels == after.pixels) << "a click at client x " << nOutside << " picked";

        session.MoveTo(rect.x + nInside, rect.y + nVertexY);
        session.Press(Button3);
        session.Release(Button3);
        EXPECT_TRUE(session.WaitUntil([&] { return IsMagenta(session.PixelAt(nVertexRootX, nVertexRootY)); }))
            << "a click at client x " << nInside << " did not pick vertex 6";
        session.Kill();
    }
}

}  // namespace
