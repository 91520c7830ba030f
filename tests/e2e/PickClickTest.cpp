// Right clicks through real X input pick what the screen shows: the view
// centre picks the front face's diagonal (drawn wide and cyan), a spot
// inside a front triangle picks it (yellow), and a click on the black
// background changes nothing on screen.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <E2eSession.h>

#include <chrono>

namespace {

using e2e::E2eSession;
using e2e::Rgb;
using e2e::WindowRect;

bool IsCyan(Rgb c) { return c.r <= 60 && c.g >= 200 && c.b >= 200; }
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

}  // namespace
