// The trackball view in a real window and context: camera matrices read
// back from OpenGL, mouse messages through the platform, repaint requests
// from the platform's event log.
#include <COpenGLBaseView.h>
#include <COpenGLTrackView.h>
#include <GlReadBack.h>
#include <PrintedFigure.h>
#include <SystemCallFaults.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <ViewProbe.h>

#include <GL/glu.h>
#include <cmath>

#include <gtest/gtest.h>

namespace {

using platform::testing::CountEvents;
using platform::testing::Event;
using testsupport::ReadMatrix;
using testsupport::SameBits;
using TestTrackView = testsupport::TrackViewProbe<COpenGLTrackView>;

class TrackViewTest : public ::testing::Test {
protected:
    // The size is asserted because the pixel figures in the tests assume it. Events are cleared
    // last, so the paints and buffer swaps of showing the window don't count towards a test's own
    // totals.
    void SetUp() override {
        ASSERT_TRUE(m_harness.Show(800, 600));
        ASSERT_EQ(View().m_nWidth, 800);
        ASSERT_EQ(View().m_nHeight, 600);
        ASSERT_TRUE(m_harness.MakeCurrent());
        platform::testing::ClearEvents();
    }

    TestTrackView& View() { return m_harness.View(); }
    HWND Hwnd() { return View().GetSafeHwnd(); }

    // Paints requested since the last clear, once the platform has run.
    int PaintsAfterPump() {
        // Requested paints run only when events are pumped, so the count means nothing before
        // this. Handling them may leave another context current, hence the MakeCurrent before the
        // caller reads OpenGL again.
        platform::testing::PumpEvents();
        m_harness.MakeCurrent();
        return CountEvents(Event::Paint);
    }

    // Where the camera puts model point p in eye coordinates, read back.
    std::array<double, 3> EyeOf(double x, double y, double z) {
        // OpenGL matrices are stored by columns: elements 0 to 2 are where the x axis goes, 4 to 6
        // the y axis, 8 to 10 the z axis, and 12 to 14 the translation.
        const std::array<GLfloat, 16> m = ReadMatrix(GL_MODELVIEW_MATRIX);
        return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]};
    }

    // m_mRotation·p − (cx, cy, cz + 500), from the view's own state.
    std::array<double, 3> ExpectedEyeOf(double x, double y, double z) {
        const GLfloat* r = View().m_mRotation;
        const Vec3f& c = View().m_vCenter;
        return {r[0] * x + r[4] * y + r[8] * z + r[12] - c.x, r[1] * x + r[5] * y + r[9] * z + r[13] - c.y,
                r[2] * x + r[6] * y + r[10] * z + r[14] - (c.z + 500.0)};
    }

    // The origin checks the translation alone, the three axis points check one column each, and
    // the last point mixes them all. The tolerance allows for float spacing, which is about 3e-5
    // near the eye distance of 500.
    void ExpectCameraMatchesState() {
        const double points[][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {-5, 5, -5}};
        for (const auto& p : points) {
            const auto got = EyeOf(p[0], p[1], p[2]);
            const auto want = ExpectedEyeOf(p[0], p[1], p[2]);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "point " << p[0] << "," << p[1] << "," << p[2];
        }
    }

    // Window position (y downward) of model point p through the matrices read back.
    std::array<double, 2> WindowOf(double x, double y, double z) {
        GLdouble mv[16];
        GLdouble pr[16];
        GLint vp[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(x, y, z, mv, pr, vp, &wx, &wy, &wz);
        // OpenGL counts window y upward from the bottom while mouse messages count it downward, so
        // y is flipped by the viewport height. This holds for a viewport whose lower edge is at 0.
        return {wx, vp[3] - wy};
    }

    // GoogleTest builds a new fixture for each test, so rotation, centre and scale never carry
    // over between tests. They do carry over between the rows of one test.
    ViewHarness<TestTrackView> m_harness;
};

// Compares the two views bit for bit, each read with its own context current, and then checks the
// shared picture against literal numbers, so both being wrong in the same way would still show.
TEST(TrackViewStart, FreshViewShowsTheBaseViewsPicture) {
    ViewHarness<COpenGLBaseView> base;
    ViewHarness<TestTrackView> track;
    ASSERT_TRUE(base.Show(800, 600));
    ASSERT_TRUE(track.Show(800, 600));

    // The base view's matrices, read from its own context.
    ASSERT_TRUE(base.MakeCurrent());
    const auto baseProjection = ReadMatrix(GL_PROJECTION_MATRIX);
    const auto baseModelView = ReadMatrix(GL_MODELVIEW_MATRIX);

    ASSERT_TRUE(track.MakeCurrent());
    EXPECT_TRUE(SameBits(ReadMatrix(GL_PROJECTION_MATRIX), baseProjection));
    EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), baseModelView));
    EXPECT_EQ(track.View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);

    // The volume (−40, 40, −30, 30, 0.1, 1000), seen from (0, 0, 500).
    GLdouble pr[16];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    // An orthographic matrix holds 2 / width here: 800 pixels at scale 10 span 80 units, giving
    // 0.025. The tolerance is relative because OpenGL hands back a value that may have been kept
    // as a float.
    EXPECT_NEAR(pr[0], 2.0 / 80.0, 1e-7 * 2.0 / 80.0);
    EXPECT_NEAR(pr[5], 2.0 / 60.0, 1e-7 * 2.0 / 60.0);
    EXPECT_NEAR(pr[10], -2.0 / 999.9, 1e-7 * 2.0 / 999.9);
    EXPECT_NEAR(pr[14], -1000.1 / 999.9, 1e-6);
    const auto mv = ReadMatrix(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(mv[14], -500.0f);
    EXPECT_EQ(mv[5], 1.0f);
}

TEST_F(TrackViewTest, RotateStepTurnsTheFrontWithThePointer) {
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
    View().Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    View().Mouse(WM_MOUSEMOVE, 410, 300, MK_LBUTTON);

    // Each rotate step must store the pointer's trackball point, since the next step measures its
    // turn from there. A stale point would make the following moves repeat part of the turn.
    const Vec3f v = View().m_vLastTrack;
    const Vec3f expected = COpenGLTrackView::PointToTrackball(410, 300, 800, 600);
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.z, expected.z);

    // 2.2503018 degrees about +y: the front (+z) swings toward +x.
    const double a = 2.2503018 * M_PI / 180.0;
    const GLfloat* r = View().m_mRotation;
    // Listed by columns, so the third group (sin a, 0, cos a) is where +z ends up. Its x part,
    // about 0.039, is positive when the front follows a pointer moving right; a turn the wrong way
    // would flip the sign.
    const double want[16] = {std::cos(a), 0, -std::sin(a), 0, 0, 1, 0, 0, std::sin(a), 0, std::cos(a), 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(r[i], want[i], 1e-7) << "element " << i;
    EXPECT_GT(r[8], 0.0f);

    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_ROTATE);
    ExpectCameraMatchesState();
    // Only the model-view matrix is rebuilt; one repaint is requested, none drawn.
    EXPECT_TRUE(SameBits(ReadMatrix(GL_PROJECTION_MATRIX), projection));
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);
    EXPECT_EQ(PaintsAfterPump(), 1);
}

TEST_F(TrackViewTest, NewTurnIsAppliedAfterTheAccumulatedOne) {
    View().ApplyRotation(90.0f, 1.0f, 0.0f, 0.0f);
    View().ApplyRotation(90.0f, 0.0f, 1.0f, 0.0f);
    // Ry(90)·Rx(90) takes +y to +z and then to +x; the other order would leave +z.
    const GLfloat* r = View().m_mRotation;
    // Elements 4 to 6 are the image of +y, so (1, 0, 0) here means the x turn was applied first
    // and the y turn after it.
    EXPECT_NEAR(r[4], 1.0, 1e-6);
    EXPECT_NEAR(r[5], 0.0, 1e-6);
    EXPECT_NEAR(r[6], 0.0, 1e-6);

    // Whatever ApplyRotation does with OpenGL to combine the turns, it must leave the model-view
    // stack at its base depth and the model-view matrix selected, because later camera code builds
    // on both.
    GLint nDepth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &nDepth);
    EXPECT_EQ(nDepth, 1);
    GLint nMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &nMode);
    EXPECT_EQ(nMode, GL_MODELVIEW);
    ExpectCameraMatchesState();
}

TEST_F(TrackViewTest, MoveAtThePreviousPointLeavesTheRotationBitForBit) {
    struct Row {
        const char* name;
        int nDragToX, nDragToY;  // a drag before the still move; none when at the press point
    };
    const Row rows[] = {
        {"first move at the press point", 250, 140},
        {"move at the previous rotate step", 377, 512},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View().Mouse(WM_LBUTTONDOWN, 250, 140, MK_LBUTTON);
        View().Mouse(WM_MOUSEMOVE, row.nDragToX, row.nDragToY, MK_LBUTTON);
        // The snapshot is taken after the first move, so the second move repeats a position
        // already handled. Bits are compared because multiplying by an almost-identity turn would
        // change the last digits and let the rotation drift while the pointer rests.
        const auto before = View().Rotation();
        const auto modelView = ReadMatrix(GL_MODELVIEW_MATRIX);
        View().Mouse(WM_MOUSEMOVE, row.nDragToX, row.nDragToY, MK_LBUTTON);
        EXPECT_TRUE(SameBits(View().Rotation(), before));
        EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), modelView));
        View().Mouse(WM_LBUTTONUP, row.nDragToX, row.nDragToY);
    }
}

TEST_F(TrackViewTest, PanFollowsThePointerPixelForPixel) {
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
    const auto rotation = View().Rotation();
    View().Mouse(WM_MBUTTONDOWN, 400, 300, MK_MBUTTON);
    // A press only records where the drag starts and changes nothing on screen, so it asks for no
    // repaint.
    EXPECT_EQ(PaintsAfterPump(), 0);
    View().Mouse(WM_MOUSEMOVE, 430, 280, MK_MBUTTON);

    // The centre moves against the pointer: 30 pixels right at 10 pixels per unit gives x = -3,
    // and 20 pixels up gives y = -2. The camera subtracts the centre, so the model moves right and
    // up.
    EXPECT_EQ(View().m_vCenter.x, -3.0f);
    EXPECT_EQ(View().m_vCenter.y, -2.0f);
    EXPECT_EQ(View().m_vCenter.z, 0.0f);
    EXPECT_EQ(View().m_nLastX, 430);
    EXPECT_EQ(View().m_nLastY, 280);
    ExpectCameraMatchesState();
    // The origin followed the pointer: 30 right, 20 up.
    const auto origin = WindowOf(0, 0, 0);
    EXPECT_NEAR(origin[0], 430.0, 1e-3);
    EXPECT_NEAR(origin[1], 280.0, 1e-3);

    EXPECT_TRUE(SameBits(ReadMatrix(GL_PROJECTION_MATRIX), projection));
    EXPECT_TRUE(SameBits(View().Rotation(), rotation));
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);
    EXPECT_EQ(PaintsAfterPump(), 1);
}

TEST_F(TrackViewTest, WheelZoomsByTheDocumentedFactors) {
    struct Row {
        const char* name;
        short nDelta;
        const char* pszFactor;  // printed factor on the scale
        const char* pszScale;   // printed scale after one turn from 10
    };
    // The factor depends exponentially on the delta: two notches give 1.0570180 squared,
    // 1.1172872, and a notch toward undoes a notch away. The smallest delta that acts is 3 in
    // either direction, and 40 such steps amount to one full notch.
    const Row rows[] = {
        {"one notch away", 120, "1.0570180", "10.570181"},
        {"one notch toward", -120, "0.9460576", "9.460576"},
        {"two notches away", 240, "1.1172872", "11.172872"},
        {"smallest step away", 3, "1.0013872", "10.013872"},
        {"smallest step toward", -3, "0.9986147", "9.986147"},
        {"-2 is no step", -2, "1", "10"},
        {"-1 is no step", -1, "1", "10"},
        {"0 is no step", 0, "1", "10"},
        {"1 is no step", 1, "1", "10"},
        {"2 is no step", 2, "1", "10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // From scale 1 the new scale is the factor itself.
        View().m_fScale = 1.0f;
        View().Wheel(row.nDelta);
        EXPECT_PRED_FORMAT2(MatchesPrinted, View().m_fScale, row.pszFactor);

        // The scale is written straight into the field, so the projection still belongs to the
        // previous scale until the next wheel message. The checks below therefore also show that a
        // delta too small to zoom still rebuilds the projection.
        View().m_fScale = 10.0f;
        const auto modelView = ReadMatrix(GL_MODELVIEW_MATRIX);
        platform::testing::ClearEvents();

        View().Wheel(row.nDelta);

        EXPECT_PRED_FORMAT2(MatchesPrinted, View().m_fScale, row.pszScale);
        EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
        // The projection is rebuilt from the new scale, the camera left alone.
        GLdouble pr[16];
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        // The scale is in pixels per unit, so half of 800 pixels spans 400 / scale units and the
        // matrix element is scale / 400. It is read before any events are pumped, so the rebuild
        // happens in the wheel handler and not in the paint.
        EXPECT_NEAR(pr[0], View().m_fScale / 400.0, 1e-6 * View().m_fScale / 400.0);
        EXPECT_NEAR(pr[5], View().m_fScale / 300.0, 1e-6 * View().m_fScale / 300.0);
        EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), modelView));
        GLint nMode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &nMode);
        EXPECT_EQ(nMode, GL_MODELVIEW);
        EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);
        EXPECT_EQ(PaintsAfterPump(), 1);
    }
}

TEST_F(TrackViewTest, ZoomStepByVerticalDifference) {
    struct Row {
        const char* name;
        int nLastY, nY;
        const char* pszScale;
    };
    // Moving 40 pixels gives the same scale as a wheel delta of 120, so one pixel counts as three
    // delta units. Window y grows downward, so going from 300 to 260 is upward and magnifies.
    const Row rows[] = {
        {"40 up", 300, 260, "10.570181"},
        {"40 down", 300, 340, "9.460576"},
        {"no difference", 300, 300, "10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View().m_fScale = 10.0f;
        View().m_nLastY = row.nLastY;
        // The presses tested in this file start only a turn or a pan, so the zoom mode and its
        // previous y are set by hand.
        View().m_nTrackMode = COpenGLTrackView::TRACK_ZOOM;
        platform::testing::ClearEvents();
        View().Mouse(WM_MOUSEMOVE, 123, row.nY);
        EXPECT_PRED_FORMAT2(MatchesPrinted, View().m_fScale, row.pszScale);
        // Only the vertical difference changes the scale, yet both coordinates are recorded, so
        // the stored point stays the true last pointer position.
        EXPECT_EQ(View().m_nLastX, 123);
        EXPECT_EQ(View().m_nLastY, row.nY);
        EXPECT_EQ(PaintsAfterPump(), 1);
    }
    // No release message ended this drag, so the mode is put back by hand.
    View().m_nTrackMode = COpenGLTrackView::TRACK_NONE;
}

TEST_F(TrackViewTest, FineWheelDeltasZoomPerMessage) {
    // Eight eighth-notches come close to one notch; deltas below 3 do nothing.
    for (int i = 0; i < 8; ++i) View().Wheel(15);
    // Eight deltas of 15 add up to 120. Each message multiplies and rounds the scale on its own,
    // so the result is compared with a tolerance and not digit for digit.
    EXPECT_NEAR(View().m_fScale, 10.570181, 1e-4);
    const float fScale = View().m_fScale;
    // These deltas add up to 200, more than a full notch, but each is below the smallest step. The
    // unchanged scale shows that no remainder is carried from one message to the next.
    for (int i = 0; i < 100; ++i) View().Wheel(2);
    EXPECT_EQ(View().m_fScale, fScale);
}

TEST_F(TrackViewTest, ZoomNeverMakesTheProjectionUnusable) {
    // The scale must be a normal float within its limits, and the matrix finite with positive x
    // and y factors; a zero or infinite factor would collapse the picture, and a negative one
    // would mirror it.
    auto expectUsable = [&](const char* pszWhere) {
        SCOPED_TRACE(pszWhere);
        const float s = View().m_fScale;
        EXPECT_TRUE(std::isnormal(s));
        EXPECT_GE(s, COpenGLTrackView::MIN_SCALE);
        EXPECT_LE(s, COpenGLTrackView::MAX_SCALE);
        const auto pr = ReadMatrix(GL_PROJECTION_MATRIX);
        for (GLfloat f : pr) EXPECT_TRUE(std::isfinite(f));
        EXPECT_GT(pr[0], 0.0f);
        EXPECT_GT(pr[5], 0.0f);
    };
    // UpdateWindow paints at once, so the pixel comes from a frame drawn with the current scale
    // and not from an older one. The context is made current again before reading, as painting may
    // have changed it.
    auto redAt = [&](int x, int y) {
        View().Invalidate();
        UpdateWindow(Hwnd());
        m_harness.MakeCurrent();
        return testsupport::ShownFrame(View().m_nWidth, View().m_nHeight).At(x, y).IsRed();
    };
    ASSERT_TRUE(redAt(450, 300)) << "the x axis runs right from the centre";

    // Without a limit, 5000 notches of about 1.057 each would take the scale far beyond the
    // largest float.
    for (int i = 0; i < 5000; ++i) View().Wheel(120);
    expectUsable("zoomed in to the limit");
    // One notch is a factor of about 1.057, so 1.06 demands that the zoom stopped no more than one
    // notch short of the limit. It holds whether the last step is cut to the limit or not taken at
    // all.
    EXPECT_GT(View().m_fScale, COpenGLTrackView::MAX_SCALE / 1.06f);
    // Magnified beyond measure, the x axis still runs through the centre to the right.
    EXPECT_TRUE(redAt(450, 300));

    // Twice as many notches as before, since the first ones only undo the zoom in.
    for (int i = 0; i < 10000; ++i) View().Wheel(-120);
    expectUsable("zoomed out to the limit");
    EXPECT_LT(View().m_fScale, COpenGLTrackView::MIN_SCALE * 1.06f);

    // From the far limit the model comes back into view.
    while (View().m_fScale < 10.0f) View().Wheel(120);
    // The loop stops at the first notch that reaches 10, so the scale is between 10 and about
    // 10.57. The tested pixel, 50 to the right of the centre, then shows a point almost 5 units
    // along the x axis.
    expectUsable("zoomed back");
    EXPECT_TRUE(redAt(450, 300));
}

TEST_F(TrackViewTest, ResizeKeepsRotationCentreAndScale) {
    View().Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    View().Mouse(WM_MOUSEMOVE, 470, 240, MK_LBUTTON);
    View().Mouse(WM_LBUTTONUP, 470, 240);
    View().Mouse(WM_MBUTTONDOWN, 100, 100, MK_MBUTTON);
    View().Mouse(WM_MOUSEMOVE, 137, 81, MK_MBUTTON);
    View().Mouse(WM_MBUTTONUP, 137, 81);
    // Three notches, taking the scale from 10 to about 11.81. Turn, pan and zoom are all off their
    // start values, so a resize that reset any of them would be noticed.
    View().Wheel(360);
    const auto rotation = View().Rotation();
    const Vec3f centre = View().m_vCenter;
    const float fScale = View().m_fScale;
    const auto modelView = ReadMatrix(GL_MODELVIEW_MATRIX);

    View().SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));

    EXPECT_TRUE(SameBits(View().Rotation(), rotation));
    EXPECT_EQ(View().m_vCenter.x, centre.x);
    EXPECT_EQ(View().m_vCenter.y, centre.y);
    EXPECT_EQ(View().m_vCenter.z, centre.z);
    EXPECT_EQ(View().m_fScale, fScale);
    EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), modelView));
    // Same pixels per unit, half the volume.
    GLdouble pr[16];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    // The window halves to 400 pixels while the scale stays, so half the width is 200 / scale
    // units and the element doubles. The model keeps its size in pixels and the window shows less
    // of it.
    EXPECT_NEAR(pr[0], fScale / 200.0, 1e-6 * fScale / 200.0);
    EXPECT_NEAR(pr[5], fScale / 150.0, 1e-6 * fScale / 150.0);
}

TEST_F(TrackViewTest, HooksMultiplyOntoTheCurrentMatrix) {
    // A pick-style matrix already loaded must stay as the left factor.
    const GLfloat prior[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, -7, 0, 1};
    // Scale, centre and turn all differ from their defaults, so a hook that ignored one of them
    // would give a different matrix.
    View().m_fScale = 25.0f;
    View().m_vCenter = Vec3f{1.5f, -2.0f, 0.0f};
    View().ApplyRotation(30.0f, 0.0f, 0.0f, 1.0f);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    View().SetupProjection();
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
    // The scaling and shift in this matrix make the order of multiplication visible. Kept on the
    // left, its x shift of 5 survives unchanged; on the right it would be scaled by 25 / 400 to
    // 0.3125.
    glLoadMatrixf(prior);
    View().SetupProjection();
    const auto composedProjection = ReadMatrix(GL_PROJECTION_MATRIX);
    GLint nMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &nMode);
    // The caller chooses the matrix mode and loads the starting matrix; the hook only multiplies
    // and must leave the mode as it was.
    EXPECT_EQ(nMode, GL_PROJECTION);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    View().SetupCamera();
    const auto camera = ReadMatrix(GL_MODELVIEW_MATRIX);
    glLoadMatrixf(prior);
    View().SetupCamera();
    const auto composedCamera = ReadMatrix(GL_MODELVIEW_MATRIX);

    // Computes prior times b by columns in double precision, without OpenGL, as an independent
    // check of the order.
    auto product = [&](const std::array<GLfloat, 16>& b) {
        std::array<double, 16> p{};
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) p[c * 4 + r] += double(prior[k * 4 + r]) * b[c * 4 + k];
        return p;
    };
    const auto wantProjection = product(projection);
    const auto wantCamera = product(camera);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(composedProjection[i], wantProjection[i], 1e-5 + 1e-6 * std::fabs(wantProjection[i])) << i;
        EXPECT_NEAR(composedCamera[i], wantCamera[i], 1e-4 + 1e-6 * std::fabs(wantCamera[i])) << i;
    }
    // Orthographic volume of ±400/25 by ±300/25.
    EXPECT_NEAR(projection[0], 25.0 / 400.0, 1e-7);
    EXPECT_NEAR(projection[5], 25.0 / 300.0, 1e-7);
    // The model-view matrix still holds the product with the prior matrix, so the plain camera is
    // loaded again before it is compared with the view's state.
    glLoadIdentity();
    View().SetupCamera();
    ExpectCameraMatchesState();
}

TEST_F(TrackViewTest, TwoButtonsAtOnce) {
    View().Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    View().Mouse(WM_MOUSEMOVE, 420, 310, MK_LBUTTON);
    const auto rotation = View().Rotation();

    // The second button takes over from its own press point; the turn stays.
    View().Mouse(WM_MBUTTONDOWN, 500, 200, MK_LBUTTON | MK_MBUTTON);
    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_PAN);
    EXPECT_EQ(View().m_nLastX, 500);
    EXPECT_EQ(View().m_nLastY, 200);
    View().Mouse(WM_MOUSEMOVE, 510, 200, MK_LBUTTON | MK_MBUTTON);
    // Ten pixels from the second press point make 1 unit. Measured from the last rotate position
    // at x = 420, the same move would have given -9.
    EXPECT_EQ(View().m_vCenter.x, -1.0f);
    EXPECT_TRUE(SameBits(View().Rotation(), rotation));

    // Releasing the first button ends the pan though the middle one is held.
    View().Mouse(WM_LBUTTONUP, 510, 200, MK_MBUTTON);
    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
    const auto modelView = ReadMatrix(GL_MODELVIEW_MATRIX);
    // Runs the repaints still pending from the drag and then clears the log, so any paint counted
    // below can only come from the move after the release.
    platform::testing::PumpEvents();
    m_harness.MakeCurrent();
    platform::testing::ClearEvents();
    View().Mouse(WM_MOUSEMOVE, 600, 100, MK_MBUTTON);
    EXPECT_EQ(View().m_vCenter.x, -1.0f);
    EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), modelView));
    EXPECT_EQ(PaintsAfterPump(), 0);
}

TEST_F(TrackViewTest, EitherReleaseEndsWhicheverDrag) {
    struct Row {
        const char* name;
        UINT nPress, nRelease;
        int nMode;
    };
    // There is one drag mode and no record of which button began it, so all four pairings of press
    // and release must end in TRACK_NONE.
    const Row rows[] = {
        {"left drag, left release", WM_LBUTTONDOWN, WM_LBUTTONUP, COpenGLTrackView::TRACK_ROTATE},
        {"left drag, middle release", WM_LBUTTONDOWN, WM_MBUTTONUP, COpenGLTrackView::TRACK_ROTATE},
        {"middle drag, left release", WM_MBUTTONDOWN, WM_LBUTTONUP, COpenGLTrackView::TRACK_PAN},
        {"middle drag, middle release", WM_MBUTTONDOWN, WM_MBUTTONUP, COpenGLTrackView::TRACK_PAN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        View().Mouse(row.nPress, 300, 200);
        EXPECT_EQ(View().m_nTrackMode, row.nMode);
        View().Mouse(WM_MOUSEMOVE, 320, 230);
        View().Mouse(row.nRelease, 330, 250);
        EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
    }
}

TEST_F(TrackViewTest, WheelDuringADragEndsIt) {
    View().Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    View().Mouse(WM_MOUSEMOVE, 440, 330, MK_LBUTTON);
    const auto rotation = View().Rotation();
    View().Wheel(120);
    EXPECT_PRED_FORMAT2(MatchesPrinted, View().m_fScale, "10.570181");
    // The wheel cancels the drag, so the moves that follow are ignored although the left button is
    // still down, and its later release finds nothing to end.
    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
    EXPECT_TRUE(SameBits(View().Rotation(), rotation));

    platform::testing::PumpEvents();
    m_harness.MakeCurrent();
    platform::testing::ClearEvents();
    View().Mouse(WM_MOUSEMOVE, 500, 100, MK_LBUTTON);
    EXPECT_TRUE(SameBits(View().Rotation(), rotation));
    View().Mouse(WM_LBUTTONUP, 500, 100);
    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
    EXPECT_EQ(PaintsAfterPump(), 0);
}

TEST_F(TrackViewTest, MovesWithoutADragChangeNothing) {
    // These marker values can't come from the moves below, whose x is a multiple of 10 and y a
    // multiple of 7, so even a single write to the stored point would show.
    View().m_nLastX = 11;
    View().m_nLastY = 22;
    View().m_vLastTrack = Vec3f{0.6f, 0.0f, 0.8f};
    const auto rotation = View().Rotation();
    const auto modelView = ReadMatrix(GL_MODELVIEW_MATRIX);
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
    for (int i = 0; i < 50; ++i) View().Mouse(WM_MOUSEMOVE, 10 * i, 7 * i);

    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
    EXPECT_EQ(View().m_nLastX, 11);
    EXPECT_EQ(View().m_nLastY, 22);
    EXPECT_EQ(View().m_vLastTrack.x, 0.6f);
    EXPECT_EQ(View().m_vLastTrack.z, 0.8f);
    EXPECT_EQ(View().m_vCenter.x, 0.0f);
    EXPECT_EQ(View().m_vCenter.y, 0.0f);
    EXPECT_EQ(View().m_fScale, 10.0f);
    EXPECT_TRUE(SameBits(View().Rotation(), rotation));
    EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), modelView));
    EXPECT_TRUE(SameBits(ReadMatrix(GL_PROJECTION_MATRIX), projection));
    EXPECT_EQ(PaintsAfterPump(), 0);
}

TEST_F(TrackViewTest, PressAndReleaseWithoutAMoveRotatesNothing) {
    const auto rotation = View().Rotation();
    const auto modelView = ReadMatrix(GL_MODELVIEW_MATRIX);
    // The press stores its trackball point as the start for the first move, but must leave the
    // rotation, the camera and the repaint state alone.
    View().Mouse(WM_LBUTTONDOWN, 100, 50, MK_LBUTTON);
    const Vec3f expected = COpenGLTrackView::PointToTrackball(100, 50, 800, 600);
    EXPECT_EQ(View().m_vLastTrack.x, expected.x);
    EXPECT_EQ(View().m_vLastTrack.y, expected.y);
    EXPECT_EQ(View().m_vLastTrack.z, expected.z);
    View().Mouse(WM_LBUTTONUP, 100, 50);
    EXPECT_TRUE(SameBits(View().Rotation(), rotation));
    EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), modelView));
    EXPECT_EQ(PaintsAfterPump(), 0);
}

// The mode follows presses and releases, not the buttons a move reports
// held: the window system may report a move after a release elsewhere.
TEST_F(TrackViewTest, ADragGoesOnUntilItsReleaseWhateverTheMovesReport) {
    View().Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    const auto rotation = View().Rotation();
    // No held button is passed with this move, yet it must still turn the model: only a press, a
    // release or the wheel changes the mode.
    View().Mouse(WM_MOUSEMOVE, 450, 300);
    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_ROTATE);
    EXPECT_FALSE(SameBits(View().Rotation(), rotation));
    View().Mouse(WM_LBUTTONUP, 450, 300);
    EXPECT_EQ(View().m_nTrackMode, COpenGLTrackView::TRACK_NONE);
}

TEST_F(TrackViewTest, EveryHandlerEndsWithDefaultProcessing) {
    struct Row {
        const char* name;
        UINT nMessage;
    };
    // The rows form one sequence on the same view and their order matters: each move is handled in
    // the mode the row before it left, so the three moves cover turning, panning and no drag.
    const Row rows[] = {
        {"left press", WM_LBUTTONDOWN}, {"move while turning", WM_MOUSEMOVE}, {"left release", WM_LBUTTONUP},
        {"middle press", WM_MBUTTONDOWN}, {"move while panning", WM_MOUSEMOVE}, {"middle release", WM_MBUTTONUP},
        {"move without drag", WM_MOUSEMOVE}, {"wheel", WM_MOUSEWHEEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::testing::ClearEvents();
        if (row.nMessage == WM_MOUSEWHEEL)
            View().Wheel(120);
        else
            View().Mouse(row.nMessage, 321, 234);
        EXPECT_EQ(CountEvents(Event::DefaultProcessing, row.nMessage), 1);
        // The first count shows that the message itself reached default processing; this total
        // shows that it did so once, with no other message passed along.
        EXPECT_EQ(CountEvents(Event::DefaultProcessing), 1);
    }
}

TEST_F(TrackViewTest, BurstOfMovesCostsOneRepaint) {
    View().Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);
    platform::testing::PumpEvents();
    m_harness.MakeCurrent();
    platform::testing::ClearEvents();
    // Each move updates the camera at once but only marks the window for painting, so a thousand
    // moves merge into one paint and one buffer swap. Drawing in the handler would show up as
    // swaps before the pump.
    for (int i = 0; i < 1000; ++i) View().Mouse(WM_MOUSEMOVE, 400 + (i % 200), 300 - (i % 150), MK_LBUTTON);
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);
    EXPECT_EQ(PaintsAfterPump(), 1);
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 1);
}

// Input that arrives before the view has a client size: the mode still
// follows the buttons, but no step divides by the zero size, touches the
// camera or issues OpenGL commands into whatever context is current.
TEST(TrackViewWithoutContext, InputChangesNoCameraState) {
    struct Row {
        const char* name;
        bool bShowWithFailingGetDC;
    };
    const Row rows[] = {
        {"created, never shown", false},
        {"shown, device context refused", true},
    };
    // Gives the OpenGL calls a live context to land in. A view without a context that issued any
    // matrix command would change this one, and the comparison at the end would show it.
    ViewHarness<TestTrackView> other;
    ASSERT_TRUE(other.Show(320, 240));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewHarness<TestTrackView> harness;
        TestTrackView& view = harness.View();
        if (row.bShowWithFailingGetDC) {
            // The count is large so that every attempt made while the window is shown fails, not
            // just the first. The fault is cleared right after, so it can't reach the other view
            // or the next row.
            platform::testing::FailNext(platform::testing::Fault::GetDC, 1000);
            ASSERT_TRUE(harness.Show(400, 300));
            platform::testing::ClearFaults();
        } else {
            ASSERT_TRUE(view.Create(nullptr, 0, nullptr, 400, 300));
        }
        // Makes sure the row really produced the state under test, no size and no context;
        // otherwise the checks below would be passing on an ordinary view.
        ASSERT_EQ(view.m_nWidth, 0);
        ASSERT_EQ(view.m_hRC, nullptr);

        // The other view's context is current and must stay untouched.
        ASSERT_TRUE(other.MakeCurrent());
        const auto otherModelView = ReadMatrix(GL_MODELVIEW_MATRIX);
        const auto otherProjection = ReadMatrix(GL_PROJECTION_MATRIX);

        view.Mouse(WM_LBUTTONDOWN, 10, 20, MK_LBUTTON);
        EXPECT_EQ(view.m_nTrackMode, COpenGLTrackView::TRACK_ROTATE);
        // With no size to divide by, the trackball point falls back to (0, 0, 1), the point facing
        // the viewer, which is still a valid unit vector.
        EXPECT_EQ(view.m_vLastTrack.x, 0.0f);
        EXPECT_EQ(view.m_vLastTrack.y, 0.0f);
        EXPECT_EQ(view.m_vLastTrack.z, 1.0f);
        view.Mouse(WM_MOUSEMOVE, 200, 150, MK_LBUTTON);
        view.Mouse(WM_LBUTTONUP, 200, 150);
        view.Mouse(WM_MBUTTONDOWN, 10, 20, MK_MBUTTON);
        view.Mouse(WM_MOUSEMOVE, 90, 70, MK_MBUTTON);
        EXPECT_EQ(view.m_nTrackMode, COpenGLTrackView::TRACK_PAN);
        view.Mouse(WM_MBUTTONUP, 90, 70);
        view.Wheel(120);
        view.Wheel(-360);
        EXPECT_EQ(view.m_nTrackMode, COpenGLTrackView::TRACK_NONE);

        const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Compared byte for byte, so even a multiplication by an almost-identity turn, or a zero
        // that became negative, would be caught.
        EXPECT_EQ(std::memcmp(view.m_mRotation, identity, sizeof identity), 0);
        EXPECT_EQ(view.m_vCenter.x, 0.0f);
        EXPECT_EQ(view.m_vCenter.y, 0.0f);
        EXPECT_EQ(view.m_fScale, 10.0f);
        EXPECT_TRUE(SameBits(ReadMatrix(GL_MODELVIEW_MATRIX), otherModelView));
        EXPECT_TRUE(SameBits(ReadMatrix(GL_PROJECTION_MATRIX), otherProjection));
    }
}

}  // namespace
