// The application starts on its own X server and its view shows the red x
// axis and the green y axis from the view's centre; closing the main window
// ends the process cleanly.
#include <E2eSession.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using e2e::E2eSession;
using e2e::Image;
using e2e::Rgb;
using e2e::WindowRect;

// Whatever view class the frame hosts, its native window carries its name.
const std::vector<std::string> kViewNames = {"CKestrovaView", "COpenGLTrackView", "COpenGLBaseView"};

// The axes are 100 px long at the start-up scale and 2 px wide; a model
// drawn at the centre covers at most 50 px around it, so the stretch from
// 55 to 95 px along each axis shows the axis alone.
constexpr int kNear = 55;
constexpr int kFar = 95;

// Pixels of the band along one axis direction (dx, dy) from the centre
// that pass test; the band is 4 px across to allow for the line's rounding.
int CountAlong(const Image& image, const e2e::WindowRect& view, int dx, int dy, bool (Rgb::*test)() const) {
    int n = 0;
    for (int d = kNear; d <= kFar; ++d) {
        bool bHit = false;
        for (int across = -2; across <= 1; ++across) {
            const int x = view.CentreX() + dx * d + (dx == 0 ? across : 0);
            const int y = view.CentreY() + dy * d + (dy == 0 ? across : 0);
            bHit = bHit || (image.AtRoot(x, y).*test)();
        }
        if (bHit) ++n;
    }
    return n;
}

TEST(StartupAxesTest, ViewShowsRedAndGreenAxesFromItsCentreAndClosesCleanly) {
    E2eSession session;
    ASSERT_TRUE(session.Start({.args = {}, .env = {{"LANG", "ja_JP.UTF-8"}}})) << session.Error();
    const e2e::WindowId frame = session.WaitForTopLevel();
    ASSERT_NE(frame, 0ul) << session.Error();
    const e2e::WindowId view = session.WaitForWindow(kViewNames);
    ASSERT_NE(view, 0ul) << session.Error();
    const e2e::WindowRect rect = session.WaitUntil([&] { return session.Geometry(view).width > 2 * kFar; })
                                ? session.Geometry(view)
                                : WindowRect{};
    ASSERT_GT(rect.height, 2 * kFar) << "view too small for the axes";

    constexpr int kSpan = kFar - kNear + 1;
    const bool bPainted = session.WaitUntil([&] {
        const Image image = session.Capture(rect);
        return CountAlong(image, rect, 1, 0, &Rgb::IsRed) == kSpan &&
               CountAlong(image, rect, 0, -1, &Rgb::IsGreen) == kSpan;
    });
    const Image image = session.Capture(rect);
    if (!bPainted) image.SavePpm("StartupAxesTest-failure.ppm");
    EXPECT_EQ(CountAlong(image, rect, 1, 0, &Rgb::IsRed), kSpan) << "x axis, right of the centre";
    EXPECT_EQ(CountAlong(image, rect, 0, -1, &Rgb::IsGreen), kSpan) << "y axis, above the centre";

    // Opposite the axes, and away from both, the cleared background shows.
    struct Probe {
        const char* name;
        int dx;
        int dy;
    };
    for (const Probe& probe : {Probe{"left", -1, 0}, Probe{"below", 0, 1}}) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(CountAlong(image, rect, probe.dx, probe.dy, &Rgb::IsBlack), kSpan);
    }
    EXPECT_TRUE(image.AtRoot(rect.CentreX() + 75, rect.CentreY() - 75).IsBlack());
    EXPECT_FALSE(image.AtRoot(rect.CentreX() + 110, rect.CentreY()).IsRed()) << "x axis longer than 100 px";

    ASSERT_TRUE(session.Close(frame));
    const e2e::ExitResult exit = session.WaitForExit();
    EXPECT_TRUE(exit.bExited) << "still running after the main window was closed";
    EXPECT_EQ(exit.nExitCode, 0) << exit.err;
    EXPECT_EQ(exit.nSignal, 0) << exit.err;
}

}  // namespace
