// A left drag through real X input turns the model on screen: after a drag
// to the right from the view's centre the red x axis swings back (about the
// view's vertical axis), and its far end, read off the screen, sits where the
// trackball's rotation puts it.
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include <E2eSession.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <thread>

namespace {

using e2e::E2eSession;
using e2e::Image;
using e2e::WindowRect;

const std::vector<std::string> kViewNames = {"CKestrovaView", "COpenGLTrackView"};

using Vec = std::array<double, 3>;
using Mat = std::array<double, 9>;  // row-major 3 × 3

// The trackball mapping, in double precision: a client point onto the unit
// sphere, clamped to the equator far outside the client.
Vec Trackball(double px, double py, double w, double h) {
    const double x = (2.0 * px - w) / w * 0.5;
    const double y = (h - 2.0 * py) / h * 0.5;
    const double d = std::min(std::sqrt(x * x + y * y), 1.0);
    const double z = std::cos(d * M_PI / 2.0);
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}

// Rotation by angle degrees about axis (any length), as glRotate builds it.
Mat Rotation(double angle, Vec a) {
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (len < 1e-12 || angle == 0.0) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double x = a[0] / len, y = a[1] / len, z = a[2] / len;
    const double c = std::cos(angle * M_PI / 180.0), s = std::sin(angle * M_PI / 180.0), t = 1 - c;
    return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y,
            t * x * y + s * z, t * y * y + c,     t * y * z - s * x,
            t * x * z - s * y, t * y * z + s * x, t * z * z + c};
}

Mat Multiply(const Mat& a, const Mat& b) {
    Mat m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) m[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
    return m;
}

// The accumulated turn of a drag through client points: each step turns by
// 180 × the chord between successive trackball vectors about their cross
// product, the new turn applied after the old ones.
Mat TurnOfDrag(const std::vector<std::array<int, 2>>& points, int w, int h) {
    Mat r{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec last = Trackball(points[0][0], points[0][1], w, h);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec v = Trackball(points[i][0], points[i][1], w, h);
        const Vec t{v[0] - last[0], v[1] - last[1], v[2] - last[2]};
        const Vec axis{last[1] * v[2] - last[2] * v[1], last[2] * v[0] - last[0] * v[2],
                       last[0] * v[1] - last[1] * v[0]};
        const double angle = 180.0 * std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        r = Multiply(Rotation(angle, axis), r);
        last = v;
    }
    return r;
}

// Rightmost red column (root x) within a few rows of the centre row,
// between from and to; -1 when none is red.
int LastRedColumn(const Image& image, const WindowRect& rect, int from, int to) {
    int last = -1;
    for (int x = from; x <= to; ++x)
        for (int dy = -2; dy <= 1; ++dy)
            if (image.AtRoot(x, rect.CentreY() + dy).IsRed()) last = x;
    return last;
}

// Starts the application and waits until its view shows the cube at the
// start-up scale: 10 px per unit, so the x axis ends 100 px right of the
// centre. The view's rectangle goes to rect.
::testing::AssertionResult StartAndWaitForTheCube(E2eSession& session, WindowRect& rect) {
    if (!session.Start({.args = {}, .env = {{"LANG", "ja_JP.UTF-8"}}}))
        return ::testing::AssertionFailure() << session.Error();
    const Window view = session.WaitForWindow(kViewNames);
    if (view == 0) return ::testing::AssertionFailure() << session.Error();
    if (!session.WaitUntil([&] {
            rect = session.Geometry(view);
            return rect.width > 400 && rect.height > 300;
        }))
        return ::testing::AssertionFailure() << "view too small for the drag";
    int nLast = -1;
    if (!session.WaitUntil([&] {
            nLast = LastRedColumn(session.Capture(rect), rect, rect.CentreX() + 70, rect.CentreX() + 120);
            return std::abs(nLast - (rect.CentreX() + 100)) <= 2;
        }))
        return ::testing::AssertionFailure() << "x axis end before the drag at " << nLast - rect.CentreX();
    return ::testing::AssertionSuccess();
}

TEST(TrackDragTest, LeftDragTurnsTheXAxisWhereTheTrackballPutsIt) {
    E2eSession session;
    WindowRect rect{};
    ASSERT_TRUE(StartAndWaitForTheCube(session, rect));
    const int nScanFrom = rect.CentreX() + 70;
    const int nScanTo = rect.CentreX() + 120;
    int nLast = -1;

    // A drag to the right along the centre row: each step turns about +y.
    const int nSteps = 12;
    const int x0 = rect.CentreX();
    const int y0 = rect.CentreY();
    const int x1 = x0 + rect.width / 6;
    std::vector<std::array<int, 2>> clientPoints;
    for (int i = 0; i <= nSteps; ++i)
        clientPoints.push_back({x0 + (x1 - x0) * i / nSteps - rect.x, y0 - rect.y});
    session.Drag(Button1, x0, y0, x1, y0, nSteps, 20);

    // The x axis end (10, 0, 0) goes to R · (10, 0, 0), 10 px per unit, y up.
    const Mat r = TurnOfDrag(clientPoints, rect.width, rect.height);
    const double endX = 100.0 * r[0];
    const double endY = 100.0 * r[3];
    ASSERT_LT(std::fabs(endY), 0.5) << "the drag should keep the axis on the centre row";
    // Clearly moved, and still beyond the silhouette of a cube of side 10.
    ASSERT_LT(endX, 92.0);
    ASSERT_GT(endX, 75.0);

    // The last lit column lies just inside the line's end.
    const double expected = rect.CentreX() + endX - 0.5;
    const bool bTurned = session.WaitUntil([&] {
        nLast = LastRedColumn(session.Capture(rect), rect, nScanFrom, nScanTo);
        return std::fabs(nLast - expected) <= 2.0;
    });
    ::testing::Test::RecordProperty("expected_end_px", std::to_string(endX));
    ::testing::Test::RecordProperty("last_red_px", std::to_string(nLast - rect.CentreX()));
    if (!bTurned) session.Capture(rect).SavePpm("TrackDragTest-failure.ppm");
    EXPECT_TRUE(bTurned) << "x axis end at " << nLast - rect.CentreX() << " px, expected " << endX;

    session.Kill();
}

// A drag keeps its mode while the pointer is outside the view, until the
// button goes up there: moves outside still turn the model, and once the
// button is up, moves back over the view turn nothing.
TEST(TrackDragTest, ADragThatLeavesTheViewTurnsOnUntilItsRelease) {
    E2eSession session;
    WindowRect rect{};
    ASSERT_TRUE(StartAndWaitForTheCube(session, rect));
    const int y = rect.CentreY();
    const int nEdge = rect.x + rect.width - 4;
    const int nOutside = rect.x + rect.width + 200;  // right of the whole window, on the 1280-pixel screen
    auto moveAlong = [&](int xFrom, int xTo) {
        for (int i = 1; i <= 10; ++i) {
            session.MoveTo(xFrom + (xTo - xFrom) * i / 10, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };

    session.MoveTo(rect.CentreX(), y);
    session.Press(Button1);
    moveAlong(rect.CentreX(), nEdge);
    const Image atTheEdge = session.SettledCapture(rect, std::chrono::milliseconds(500));
    moveAlong(nEdge, nOutside);
    const Image outside = session.SettledCapture(rect);
    ASSERT_FALSE(atTheEdge.Empty());
    ASSERT_FALSE(outside.Empty());
    EXPECT_TRUE(outside.pixels != atTheEdge.pixels) << "moves outside the view with the button held turned nothing";

    session.Release(Button1);
    const Image released = session.SettledCapture(rect, std::chrono::milliseconds(500));
    moveAlong(nOutside, rect.CentreX());
    moveAlong(rect.CentreX(), rect.x + 20);
    const Image movedBack = session.SettledCapture(rect, std::chrono::milliseconds(500));
    ASSERT_FALSE(released.Empty());
    EXPECT_TRUE(movedBack.pixels == released.pixels) << "the release outside the view left the drag going";
    if (HasFailure()) session.SaveScreenshot("TrackDragTest-outside-failure.ppm");

    session.Kill();
}

}  // namespace
