// The trackball mapping and the turn between two trackball vectors, to the
// last bit of their documented figures.
#include <COpenGLTrackView.h>

#include <PrintedFigure.h>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// The figures are kept as text, so each carries its own number of digits: eight in "0.59883457",
// two in "4.1e-17".
struct PrintedVec {
    const char* x;
    const char* y;
    const char* z;
};

// The checks are non-fatal, so one wrong vector reports each component that differs.
void ExpectPrinted(const Vec3f& v, const PrintedVec& expected) {
    EXPECT_PRED_FORMAT2(MatchesPrinted, v.x, expected.x);
    EXPECT_PRED_FORMAT2(MatchesPrinted, v.y, expected.y);
    EXPECT_PRED_FORMAT2(MatchesPrinted, v.z, expected.z);
}

TEST(PointToTrackball, DocumentedFiguresAndExactPoints) {
    struct Row {
        const char* name;
        float px, py, width, height;
        PrintedVec expected;
    };
    // The first row's figures follow from x = 0/800 - 0.5 = -0.5 and y = 0.5 - 0/600 = 0.5. The
    // distance from the centre is 0.7071, z = cos(0.7071 * π/2) = 0.4440, and dividing by the
    // length 0.8350 gives -0.5988, 0.5988 and 0.5318. In the second row x is 1.5 and the distance
    // counts as 1 at most, so z is about 6.1e-17 before the division by 1.5. A client with a zero
    // side gives the centre's vector wherever the point is.
    const Row rows[] = {
        {"top left of 800x600", 0, 0, 800, 600, {"-0.59883457", "0.59883457", "0.53178412"}},
        // cos(π/2) in double precision is not 0: the equator keeps a tiny z.
        {"far right of 200x100 lands on the equator", 400, 50, 200, 100, {"1", "0", "4.1e-17"}},
        {"centre of 800x600", 400, 300, 800, 600, {"0", "0", "1"}},
        {"centre of 1x1", 0.5f, 0.5f, 1, 1, {"0", "0", "1"}},
        {"no client yet", 10, 20, 0, 0, {"0", "0", "1"}},
        {"no width yet", 10, 20, 0, 600, {"0", "0", "1"}},
        {"no height yet", 10, 20, 800, 0, {"0", "0", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectPrinted(COpenGLTrackView::PointToTrackball(row.px, row.py, row.width, row.height), row.expected);
    }
}

TEST(PointToTrackball, UnitVectorsFacingTheViewerWithYFlipped) {
    struct Row {
        const char* name;
        float px, py;
        // Zero in nSignX leaves the sign of x unchecked, as for the point at 320, half of 640.
        // nSignY has no such case and must be 1 or -1.
        int nSignX, nSignY;
    };
    // A 640 x 480 client; inside and far outside it (a captured drag).
    const Row rows[] = {
        {"upper right quadrant", 500, 100, 1, 1},
        {"lower left quadrant", 20, 470, -1, -1},
        {"far below", 320, 5000, 0, -1},
        {"far left and above", -3000, -2000, -1, 1},
        {"16-bit extremes", 32767, -32768, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Vec3f v = COpenGLTrackView::PointToTrackball(row.px, row.py, 640, 480);
        // Summed in double, so that the check adds next to no rounding of its own to that of the
        // float components.
        const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        EXPECT_NEAR(length, 1.0, 3e-7);
        EXPECT_GE(v.z, 0.0f);
        if (row.nSignX != 0) {
            EXPECT_EQ(v.x > 0, row.nSignX > 0);
        }
        // Client y grows downwards and the vector's upwards: 100 lies above the middle at 240, so
        // y must be positive.
        EXPECT_EQ(v.y > 0, row.nSignY > 0);
    }
}

TEST(TurnBetween, TenPixelsRightFromTheCentreTurnsAboutY) {
    const Vec3f press = COpenGLTrackView::PointToTrackball(400, 300, 800, 600);
    const Vec3f move = COpenGLTrackView::PointToTrackball(410, 300, 800, 600);
    const COpenGLTrackView::TrackballTurn turn = COpenGLTrackView::TurnBetween(press, move);
    // This equals 180 times the straight distance between the two vectors, about 0.0125017, and
    // not the angle between them, which is about 0.72 degrees.
    EXPECT_PRED_FORMAT2(MatchesPrinted, turn.fAngle, "2.2503018");
    EXPECT_EQ(turn.vAxis.x, 0.0f);
    // The axis is the cross product of press and move and is not normalised: (0, 0, 1) with
    // (0.0125014, 0, 0.99992) gives (0, 0.0125014, 0).
    EXPECT_PRED_FORMAT2(MatchesPrinted, turn.vAxis.y, "0.012501433");
    EXPECT_EQ(turn.vAxis.z, 0.0f);
}

TEST(TurnBetween, OrderOfTheVectorsDecidesTheSense) {
    const Vec3f a = COpenGLTrackView::PointToTrackball(400, 300, 800, 600);
    const Vec3f b = COpenGLTrackView::PointToTrackball(400, 250, 800, 600);
    const COpenGLTrackView::TrackballTurn up = COpenGLTrackView::TurnBetween(a, b);
    const COpenGLTrackView::TrackballTurn down = COpenGLTrackView::TurnBetween(b, a);
    // Dragging up turns the front of the model up: about −x.
    EXPECT_LT(up.vAxis.x, 0.0f);
    // Swapping the vectors negates the axis and leaves the angle alone, so the sense of a turn is
    // carried by the axis only.
    EXPECT_EQ(up.vAxis.x, -down.vAxis.x);
    EXPECT_EQ(up.fAngle, down.fAngle);
    EXPECT_GT(up.fAngle, 0.0f);
}

TEST(TurnBetween, SameVectorGivesNoTurn) {
    // One point at the centre, one near a corner and one left of the client. The axis that comes
    // back is the zero vector, which has no direction.
    const Vec3f rows[] = {
        COpenGLTrackView::PointToTrackball(400, 300, 800, 600),
        COpenGLTrackView::PointToTrackball(17, 590, 800, 600),
        COpenGLTrackView::PointToTrackball(-900, 40, 800, 600),
    };
    for (const Vec3f& v : rows) {
        const COpenGLTrackView::TrackballTurn turn = COpenGLTrackView::TurnBetween(v, v);
        EXPECT_EQ(turn.fAngle, 0.0f);
        EXPECT_EQ(turn.vAxis.x, 0.0f);
        EXPECT_EQ(turn.vAxis.y, 0.0f);
        EXPECT_EQ(turn.vAxis.z, 0.0f);
    }
}

}  // namespace
