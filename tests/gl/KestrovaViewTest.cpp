// The picking view in a real window with a Mesa context: what the right
// button picks under several cameras, what the frame shows afterwards, and
// that drawing and picking leave OpenGL as they found it.
#include <KestrovaViewFixture.h>

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace {

using namespace kestrovaview;

// A spot at which the geometry alone says what must be picked.
struct Target {
    const char* what;
    int x, y;  // client pixels
    Names expected;
    int nMinHits;
    // The model has 12 triangles, 18 edges and 8 points, 38 elements in all, so the default sets
    // no real limit.
    int nMaxHits = 38;
};

struct Face {
    GLfloat normal[3];
    int nDiagonal;
    int nTriangle;  // the first of its two triangles
};
// Must agree with the order of CUBE_EDGES and CUBE_TRIANGLES in the view: edges 12 to 17 are the
// face diagonals, and the face in row k has triangles 2k and 2k + 1. The face towards +z, in row
// 2, has diagonal 14 and triangles 4 and 5.
constexpr Face FACES[] = {
    {{0, 0, -1}, 12, 0}, {{1, 0, 0}, 13, 2}, {{0, 0, 1}, 14, 4},
    {{-1, 0, 0}, 15, 6}, {{0, 1, 0}, 16, 8}, {{0, -1, 0}, 17, 10},
};

// Targets for the camera the context holds, found by projecting the model
// with the matrices read back from OpenGL: the centre of the face turned
// most towards the viewer (its diagonal), the centroid of that face's first
// triangle (the triangle; the opposite face behind it is hit too), and the
// vertex nearest to the viewer (the vertex).
std::vector<Target> TargetsFromGeometry(int nHeight) {
    // The camera must be final and its context current here, since the targets are only valid for
    // the matrices read at this point.
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    // gluProject counts y from the bottom, PickAt() from the top, hence the subtraction. The
    // result is rounded to the nearest whole pixel, as a pointer position would be.
    auto project = [&](double x, double y, double z, double* pDepth = nullptr) {
        GLdouble wx, wy, wz;
        gluProject(x, y, z, mv, pr, vp, &wx, &wy, &wz);
        if (pDepth) *pDepth = wz;
        return std::array<int, 2>{static_cast<int>(std::lround(wx)), nHeight - static_cast<int>(std::lround(wy))};
    };
    const auto& V = CKestrovaView::CUBE_VERTICES;

    const Face* pFront = nullptr;
    double fBest = -2.0;
    for (const Face& f : FACES) {
        // Eye-space z of the normal; the camera looks down −z.
        const double nz = mv[2] * f.normal[0] + mv[6] * f.normal[1] + mv[10] * f.normal[2];
        // The normals come in opposite pairs, so the best value is at least zero and pFront is set
        // after the loop. On a tie the earlier row stays.
        if (nz > fBest) {
            fBest = nz;
            pFront = &f;
        }
    }
    // A face's diagonal runs through its centre, so the midpoint of its two ends is the centre of
    // the face.
    const int* e = CKestrovaView::CUBE_EDGES[pFront->nDiagonal];
    const auto centre =
        project((V[e[0]][0] + V[e[1]][0]) / 2.0, (V[e[0]][1] + V[e[1]][1]) / 2.0, (V[e[0]][2] + V[e[1]][2]) / 2.0);
    // The centroid keeps clear of the triangle's edges and corners. At the start camera, triangle
    // 4 has corners (350, 350), (450, 350) and (450, 250), which puts its centroid at about (417,
    // 317).
    const int* t = CKestrovaView::CUBE_TRIANGLES[pFront->nTriangle];
    const auto centroid = project((V[t[0]][0] + V[t[1]][0] + V[t[2]][0]) / 3.0,
                                  (V[t[0]][1] + V[t[1]][1] + V[t[2]][1]) / 3.0,
                                  (V[t[0]][2] + V[t[1]][2] + V[t[2]][2]) / 3.0);
    int nNearest = 0;
    // Window depth lies between 0 and 1, so the first vertex replaces this value. Among equally
    // near vertices the lowest index is kept.
    double fNearest = 2.0;
    std::array<int, 2> vertex{};
    for (int i = 0; i < 8; ++i) {
        double depth = 0;
        const auto p = project(V[i][0], V[i][1], V[i][2], &depth);
        if (depth < fNearest) {
            fNearest = depth;
            nNearest = i;
            vertex = p;
        }
    }
    // At the centre and at the vertex, triangles lie under the pointer too, yet the line or the
    // point is what must be chosen.
    return {
        {"centre of the front face", centre[0], centre[1], Expect({0, L, static_cast<GLuint>(pFront->nDiagonal)}), 1},
        {"inside a front triangle", centroid[0], centroid[1], Expect({0, T, static_cast<GLuint>(pFront->nTriangle)}), 2},
        {"nearest vertex", vertex[0], vertex[1], Expect({0, P, static_cast<GLuint>(nNearest)}), 1},
    };
}

// The projected targets use the view's own matrices, so they would follow a camera that moved
// wrongly. The fixed ones do not, and catch that.
struct Camera {
    const char* name;
    std::function<void(KestrovaViewTest&)> setUp;
    std::vector<Target> fixed;  // targets worked out by hand for this camera
};

TEST_F(KestrovaViewTest, RightReleasePicksWhatTheGeometrySaysUnderEachCamera) {
    const Camera cameras[] = {
        {"start camera",
         [](KestrovaViewTest&) {},
         {
             {"view centre: diagonal 14 of the front face", 400, 300, Expect({0, L, 14}), 1},
             {"inside front triangle 4, back triangle 1 behind it", 430, 310, Expect({0, T, 4}), 2, 2},
             {"inside front triangle 5, back triangle 0 behind it", 370, 290, Expect({0, T, 5}), 2, 2},
             {"front corner: vertex 6", 450, 250, Expect({0, P, 6}), 1},
             {"front corner: vertex 4", 350, 350, Expect({0, P, 4}), 1},
         }},
        {"left drag to the right and up",
         [](KestrovaViewTest& t) {
             t.DragAt(WM_LBUTTONDOWN, WM_LBUTTONUP, {{{400, 300}}, {{430, 300}}, {{460, 280}}, {{480, 260}}});
         },
         {}},
        {"two left drags, down-left then right",
         [](KestrovaViewTest& t) {
             t.DragAt(WM_LBUTTONDOWN, WM_LBUTTONUP, {{{400, 300}}, {{380, 340}}, {{350, 370}}});
             t.DragAt(WM_LBUTTONDOWN, WM_LBUTTONUP, {{{300, 200}}, {{330, 210}}, {{370, 215}}});
         },
         {}},
        {"quarter turn about y",
         [](KestrovaViewTest& t) { t.View().ApplyRotation(90.0f, 0.0f, 1.0f, 0.0f); },
         {{"view centre: diagonal 15 of face x = -5, now in front", 400, 300, Expect({0, L, 15}), 1}}},
        {"zoomed in and panned",
         [](KestrovaViewTest& t) {
             // Zoom first: it scales about the view centre, the pan then
             // moves the picture with the pointer at any scale.
             t.WheelAt(240);
             t.WheelAt(240);
             t.DragAt(WM_MBUTTONDOWN, WM_MBUTTONUP, {{{400, 300}}, {{350, 280}}, {{300, 250}}});
         },
         {{"the pan moved the face centre with the pointer", 300, 250, Expect({0, L, 14}), 1}}},
        {"turned, panned and zoomed out",
         [](KestrovaViewTest& t) {
             t.DragAt(WM_LBUTTONDOWN, WM_LBUTTONUP, {{{400, 300}}, {{420, 330}}, {{440, 350}}});
             t.DragAt(WM_MBUTTONDOWN, WM_MBUTTONUP, {{{400, 300}}, {{480, 330}}});
             t.WheelAt(-120);
         },
         {}},
    };
    for (const Camera& camera : cameras) {
        SCOPED_TRACE(camera.name);
        ASSERT_TRUE(Reopen(800, 600));
        camera.setUp(*this);
        Flush();

        std::vector<Target> targets = TargetsFromGeometry(View().m_nHeight);
        for (Target target : camera.fixed) {
            const auto d = Dev(target.x, target.y);
            target.x = d[0];
            target.y = d[1];
            targets.push_back(target);
        }
        for (const Target& target : targets) {
            SCOPED_TRACE(::testing::Message() << target.what << " at (" << target.x << ", " << target.y << ")");
            Select(Expect({}));
            const int nHits = View().PickAt(target.x, target.y);
            EXPECT_GE(nHits, target.nMinHits);
            EXPECT_LE(nHits, target.nMaxHits);
            EXPECT_EQ(View().Selection(), target.expected);

            // The same through the user's path, from a selection that names
            // no element.
            Select(Expect({0, 1, 1}));
            platform::testing::ClearEvents();
            Send(WM_RBUTTONUP, target.x, target.y);
            EXPECT_EQ(View().Selection(), target.expected);
            EXPECT_EQ(CountEvents(Event::DefaultProcessing, WM_RBUTTONUP), 0);
            Flush();
            EXPECT_EQ(CountEvents(Event::Paint), 1) << "a hit repaints once";
        }

        // The background: nothing hit, nothing stored, no repaint, the
        // message goes on to default processing.
        Select(Expect({0, T, 4}));
        EXPECT_EQ(View().PickAt(5, 5), 0);
        platform::testing::ClearEvents();
        Send(WM_RBUTTONUP, 795, 5);
        Flush();
        EXPECT_EQ(View().Selection(), Expect({0, T, 4}));
        EXPECT_EQ(CountEvents(Event::Paint), 0);
        EXPECT_EQ(CountEvents(Event::DefaultProcessing, WM_RBUTTONUP), 1);
    }
}

TEST_F(KestrovaViewTest, PickRegionIsCentredOnTheFlippedClientPoint) {
    ASSERT_TRUE(Reopen(800, 400));
    // At a fractional ratio the window system may round the height.
    const int h = View().m_nHeight;
    if (Ratio() == 1.0) {
        ASSERT_EQ(h, 400);
    }
    // Bring the cube's centre under client point (100, 50): window (100, 350).
    Drag(WM_MBUTTONDOWN, WM_MBUTTONUP, {{{View().m_nWidth / 2, h / 2}}, {{100, 50}}});
    Flush();

    EXPECT_EQ(View().PickAt(100, h - 50), 0) << "window point (100, 50) is empty";
    EXPECT_GT(View().PickAt(100, 50), 0);
    EXPECT_EQ(View().Selection(), Expect({0, L, 14}));
}

TEST(KestrovaViewClass, IsCreatedDynamicallyUnderItsNameBelowTheTrackView) {
    const CRuntimeClass& rc = CKestrovaView::s_runtimeClass;
    EXPECT_STREQ(rc.m_lpszClassName, "CKestrovaView");
    EXPECT_EQ(rc.m_pBaseClass, &COpenGLTrackView::s_runtimeClass);
    // The object comes from the heap and has no window, so the test owns it and deletes it through
    // the CObject base.
    CObject* pObject = rc.CreateObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetRuntimeClass(), &rc);
    EXPECT_TRUE(pObject->IsKindOf(&COpenGLBaseView::s_runtimeClass));
    delete pObject;
}

TEST_F(KestrovaViewTest, PickLeavesMatricesModesAndStacksAsItFoundThem) {
    View().ApplyRotation(30.0f, 1.0f, 1.0f, 0.0f);
    const auto modelview = ReadMatrix(GL_MODELVIEW_MATRIX);
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
    const GLint nAttribDepth = ReadInteger(GL_ATTRIB_STACK_DEPTH);
    for (const auto& pt : {std::array<int, 2>{400, 300}, std::array<int, 2>{5, 5}}) {
        View().PickAt(pt[0], pt[1]);
        EXPECT_EQ(ReadInteger(GL_RENDER_MODE), GL_RENDER);
        EXPECT_EQ(ReadInteger(GL_MATRIX_MODE), GL_MODELVIEW);
        EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
        EXPECT_EQ(ReadInteger(GL_PROJECTION_STACK_DEPTH), 1);
        EXPECT_EQ(ReadInteger(GL_MODELVIEW_STACK_DEPTH), 1);
        EXPECT_EQ(ReadInteger(GL_ATTRIB_STACK_DEPTH), nAttribDepth);
    }
}

TEST_F(KestrovaViewTest, DrawingLeavesOpenGLAsItFoundIt) {
    const Names selections[] = {Expect({}), Expect({0, T, 4}), Expect({0, L, 14}), Expect({0, P, 6})};
    // State no group style uses, so that any leak shows.
    glLineWidth(3.0f);
    glPointSize(7.0f);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPushAttrib(GL_ENABLE_BIT);
    const auto modelview = ReadMatrix(GL_MODELVIEW_MATRIX);
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
    for (const Names& selection : selections) {
        SCOPED_TRACE(::testing::Message() << "selection " << selection[1] << "/" << selection[2]);
        Select(selection);
        for (int nMode : {int{CKestrovaView::SCENE_DRAW}, int{CKestrovaView::SCENE_SELECT}}) {
            SCOPED_TRACE(nMode == CKestrovaView::SCENE_DRAW ? "draw" : "select");
            GLuint buffer[CKestrovaView::SELECT_BUFFER_SIZE];
            if (nMode == CKestrovaView::SCENE_SELECT) {
                glSelectBuffer(CKestrovaView::SELECT_BUFFER_SIZE, buffer);
                glRenderMode(GL_SELECT);
                glInitNames();
                glPushName(0);
                glPushName(99);
            }
            View().ProcessScene(nMode, nullptr);
            if (nMode == CKestrovaView::SCENE_SELECT) {
                EXPECT_EQ(ReadInteger(GL_NAME_STACK_DEPTH), 2);
                EXPECT_GT(glRenderMode(GL_RENDER), 0);
            }
            GLfloat f = 0;
            glGetFloatv(GL_LINE_WIDTH, &f);
            EXPECT_EQ(f, 3.0f);
            glGetFloatv(GL_POINT_SIZE, &f);
            EXPECT_EQ(f, 7.0f);
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_EQ(colour[0], 0.25f);
            EXPECT_EQ(colour[1], 0.5f);
            EXPECT_EQ(colour[2], 0.75f);
            GLint modes[2];
            glGetIntegerv(GL_POLYGON_MODE, modes);
            EXPECT_EQ(modes[0], GL_LINE);
            EXPECT_EQ(modes[1], GL_LINE);
            EXPECT_EQ(ReadInteger(GL_ATTRIB_STACK_DEPTH), 1);
            EXPECT_EQ(ReadInteger(GL_MATRIX_MODE), GL_MODELVIEW);
            EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelview);
            EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
        }
    }
    glPopAttrib();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

TEST_F(KestrovaViewTest, SelectionRecordsNamesOfEachElementInDrawingOrder) {
    // Everything in view: a pick region as large as the client area.
    GLuint buffer[CKestrovaView::SELECT_BUFFER_SIZE];
    glSelectBuffer(CKestrovaView::SELECT_BUFFER_SIZE, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    View().ProcessScene(CKestrovaView::SCENE_SELECT, nullptr);
    const GLint nHits = glRenderMode(GL_RENDER);
    // Zero-length projections (edges seen end-on) still count as hits.
    ASSERT_EQ(nHits, 12 + 18 + 8);
    // A record is the name count, two depths and the names. With three names it is six values
    // long, which is why the count is asserted before p moves on by 6.
    const GLuint* p = buffer;
    for (int i = 0; i < nHits; ++i) {
        // Triangles are records 0 to 11, edges 12 to 29 and points 30 to 37. Record 26, for
        // instance, must be edge 26 - 12 = 14.
        const GLuint nGroup = i < 12 ? T : i < 30 ? L : P;
        const GLuint nIndex = static_cast<GLuint>(i < 12 ? i : i < 30 ? i - 12 : i - 30);
        SCOPED_TRACE(::testing::Message() << "record " << i);
        ASSERT_EQ(p[0], 3u);
        EXPECT_EQ(p[3], 0u);
        EXPECT_EQ(p[4], nGroup);
        EXPECT_EQ(p[5], nIndex);
        p += 6;
    }
}

// The highlight rule through the frame a user sees, at the start camera:
// the face spans client x 350..450 and y 250..350, vertex 6 at (450, 250),
// vertex 7 at (350, 250), edge 4 along y = 350, edge 5 along x = 450.
TEST_F(KestrovaViewTest, HighlightFollowsSlotsOneAndTwoOnly) {
    struct Probe {
        const char* what;
        Rgb colour;
        int x0, y0, x1, y1;
        int nMin, nMax;
    };
    struct Row {
        const char* name;
        Names selection;
        std::vector<Probe> probes;
        bool bYellow, bCyan, bMagenta;  // whether any pixel of the frame shows that highlight colour
    };
    const Probe olive4{"triangle 4 plain", OLIVE, 430, 310, 431, 311, 1, 1};
    const Probe olive5{"triangle 5 plain", OLIVE, 370, 290, 371, 291, 1, 1};
    const Probe teal5{"edge 5 two pixels wide", TEAL, 440, 290, 460, 310, 20, 60};
    const Probe teal4{"edge 4 two pixels wide", TEAL, 390, 340, 410, 360, 20, 60};
    const Probe purple6{"point 6 five pixels", PURPLE, 440, 240, 460, 260, 16, 40};
    const Probe purple7{"point 7 five pixels", PURPLE, 340, 240, 360, 260, 16, 40};
    const Probe tealCentre{"diagonal 14 plain at the centre", TEAL, 400, 299, 401, 300, 1, 1};
    const std::vector<Probe> plain = {olive4, olive5, teal5, teal4, purple6, purple7, tealCentre};
    const Row rows[] = {
        {"nothing selected", Expect({}), plain, false, false, false},
        {"triangle 4", Expect({0, T, 4}),
         {{"triangle 4 yellow", YELLOW, 430, 310, 431, 311, 1, 1}, olive5, teal4, purple6},
         true, false, false},
        {"edge 4 wide, edge 5 after it plain", Expect({0, L, 4}),
         {{"edge 4 five pixels wide", CYAN, 390, 340, 410, 360, 80, 120}, teal5, olive4, purple6},
         false, true, false},
        {"diagonal 14", Expect({0, L, 14}), {{"centre cyan", CYAN, 400, 300, 401, 301, 1, 1}, teal4, teal5},
         false, true, false},
        {"point 6 large, point 7 after it plain", Expect({0, P, 6}),
         {{"point 6 ten pixels", MAGENTA, 440, 240, 460, 260, 81, 121}, purple7, teal4},
         false, false, true},
        {"slot 0 plays no part", Expect({77, T, 4}), {{"triangle 4 yellow", YELLOW, 430, 310, 431, 311, 1, 1}},
         true, false, false},
        {"slots 3 to 9 play no part", Expect({0, T, 4, L, 14, P, 6, 1, 2, 3}),
         {{"triangle 4 yellow", YELLOW, 430, 310, 431, 311, 1, 1}, tealCentre, purple6}, true, false, false},
        {"point index 8 is no point", Expect({0, P, 8}), plain, false, false, false},
        {"edge index 18 is no edge", Expect({0, L, 18}), plain, false, false, false},
        {"triangle index 12 is no triangle", Expect({0, T, 12}), plain, false, false, false},
        {"group 5 is no group", Expect({0, 5, 4}), plain, false, false, false},
        {"group and index swapped", Expect({0, 4, T}), plain, false, false, false},
    };
    // At ratio r a probe's box is magnified r times, and what it counts
    // (areas) r² times; a one-pixel probe stays one device pixel.
    const double r2 = Ratio() * Ratio();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Select(row.selection);
        const Frame frame = Paint();
        for (const Probe& probe : row.probes) {
            SCOPED_TRACE(probe.what);
            const auto d0 = Dev(probe.x0, probe.y0);
            const bool bOnePixel = probe.x1 - probe.x0 == 1 && probe.y1 - probe.y0 == 1;
            const auto d1 = bOnePixel ? std::array<int, 2>{d0[0] + 1, d0[1] + 1} : Dev(probe.x1, probe.y1);
            const int n = frame.Count(probe.colour, d0[0], d0[1], d1[0], d1[1]);
            EXPECT_GE(n, bOnePixel ? probe.nMin : std::floor(probe.nMin * r2));
            EXPECT_LE(n, bOnePixel ? probe.nMax : std::ceil(probe.nMax * r2));
        }
        EXPECT_EQ(frame.CountAll(YELLOW) > 0, row.bYellow);
        EXPECT_EQ(frame.CountAll(CYAN) > 0, row.bCyan);
        EXPECT_EQ(frame.CountAll(MAGENTA) > 0, row.bMagenta);
    }
}

TEST_F(KestrovaViewTest, RightReleaseShowsTheHighlightOnScreen) {
    const struct {
        const char* name;
        int x, y;
        Rgb colour;
    } rows[] = {
        {"centre turns cyan", 400, 300, CYAN},
        {"face interior turns yellow", 430, 310, YELLOW},
        {"corner turns magenta", 450, 250, MAGENTA},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto d = Dev(row.x, row.y);
        Send(WM_RBUTTONUP, d[0], d[1]);
        Flush();
        const Frame frame(800, 600);
        EXPECT_TRUE(Frame::Matches(frame.At(d[0], d[1]), row.colour));
    }
}

TEST_F(KestrovaViewTest, PickChangesNothingTheNextFrameDrawsButTheSelection) {
    View().ApplyRotation(25.0f, 0.3f, 1.0f, 0.1f);
    Send(WM_MBUTTONDOWN, 400, 300);
    Send(WM_MOUSEMOVE, 420, 310);
    Send(WM_MBUTTONUP, 0, 0);
    const Frame before = Paint();
    const auto modelview = ReadMatrix(GL_MODELVIEW_MATRIX);
    const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);

    Send(WM_RBUTTONUP, 5, 5);
    EXPECT_TRUE(Paint() == before) << "a miss changes nothing on screen";

    // A hit shows exactly the frame that its selection alone gives.
    const std::vector<Target> targets = TargetsFromGeometry(600);
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        Select(target.expected);
        const Frame expected = Paint();
        Select(Expect({}));
        Send(WM_RBUTTONUP, target.x, target.y);
        Flush();
        EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
        EXPECT_TRUE(Frame(800, 600) == expected);
    }
}

TEST_F(KestrovaViewTest, RightReleaseDuringADragLeavesTheDragAsItWas) {
    struct Row {
        const char* name;
        UINT nDown, nUp;
        int nMode;
        int pickX, pickY;
    };
    const Row rows[] = {
        {"left drag, pick hits", WM_LBUTTONDOWN, WM_LBUTTONUP, CKestrovaView::TRACK_ROTATE, 400, 300},
        {"left drag, pick misses", WM_LBUTTONDOWN, WM_LBUTTONUP, CKestrovaView::TRACK_ROTATE, 5, 5},
        {"middle drag, pick hits", WM_MBUTTONDOWN, WM_MBUTTONUP, CKestrovaView::TRACK_PAN, 400, 300},
        {"middle drag, pick misses", WM_MBUTTONDOWN, WM_MBUTTONUP, CKestrovaView::TRACK_PAN, 5, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Reopen(800, 600));

        Send(row.nDown, 400, 300, row.nDown == WM_LBUTTONDOWN ? MK_LBUTTON : MK_MBUTTON);
        Send(WM_MOUSEMOVE, 410, 300);
        const auto modelview = ReadMatrix(GL_MODELVIEW_MATRIX);
        const auto projection = ReadMatrix(GL_PROJECTION_MATRIX);
        const Vec3f last = View().m_vLastTrack;
        const int nLastX = View().m_nLastX, nLastY = View().m_nLastY;

        Send(WM_RBUTTONUP, row.pickX, row.pickY);
        EXPECT_EQ(View().m_nTrackMode, row.nMode);
        EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
        if (row.nMode == CKestrovaView::TRACK_ROTATE) {
            EXPECT_EQ(View().m_vLastTrack.x, last.x);
            EXPECT_EQ(View().m_vLastTrack.y, last.y);
            EXPECT_EQ(View().m_vLastTrack.z, last.z);
        } else {
            EXPECT_EQ(View().m_nLastX, nLastX);
            EXPECT_EQ(View().m_nLastY, nLastY);
        }

        // The drag goes on from where it was.
        Send(WM_MOUSEMOVE, 420, 310);
        const auto moved = ReadMatrix(GL_MODELVIEW_MATRIX);
        EXPECT_NE(moved, modelview);
        if (row.nMode == CKestrovaView::TRACK_PAN) {
            // 20 pixels right and 10 down in all: the centre at (-2, 1) at
            // ratio 1, r times less at ratio r.
            EXPECT_FLOAT_EQ(moved[12], static_cast<float>(2.0 / Ratio()));
            EXPECT_FLOAT_EQ(moved[13], static_cast<float>(-1.0 / Ratio()));
        }
        Send(row.nUp, 420, 310);
        EXPECT_EQ(View().m_nTrackMode, CKestrovaView::TRACK_NONE);
    }
}

}  // namespace

namespace {

// The run of pixels matching c along a line from (x, y) in steps of
// (dx, dy), starting at the first match within nSearch steps; 0 when none.
int RunLength(const Frame& frame, Rgb c, int x, int y, int dx, int dy, int nSearch) {
    int i = 0;
    while (i < nSearch && !Frame::Matches(frame.At(x + i * dx, y + i * dy), c)) ++i;
    int n = 0;
    while (i + n < nSearch && Frame::Matches(frame.At(x + (i + n) * dx, y + (i + n) * dy), c)) ++n;
    return n;
}

bool IsCube(Rgb p) { return Frame::Matches(p, OLIVE) || Frame::Matches(p, TEAL) || Frame::Matches(p, PURPLE); }

}  // namespace

// At any device pixel ratio r the view shows the ratio-1 picture magnified
// by r: at ratio 1 the front face spans 100 pixels about the centre, its
// vertices are 5-pixel points, its edges and the axes 2 pixels wide, the
// highlights 10 and 5, the axes 100 pixels long. Every test binary of this
// layer runs at ratios 1 and 2 (output scale), and this one also at 1.25,
// 1.5 and 2 (the toolkit's scale factor).
TEST_F(KestrovaViewTest, PictureIsTheRatioOnePictureMagnified) {
    const double r = Ratio();
    const int cx = View().m_nWidth / 2;
    const int cy = View().m_nHeight / 2;
    const Frame frame = Paint();

    // The silhouette: the front face's edges at ±50 r, the corner points
    // reach 2.5 r beyond.
    int nLeft = View().m_nWidth, nRight = -1, nTop = View().m_nHeight, nBottom = -1;
    for (int y = 0; y < View().m_nHeight; ++y) {
        for (int x = 0; x < View().m_nWidth; ++x) {
            if (!IsCube(frame.At(x, y))) continue;
            nLeft = std::min(nLeft, x);
            nRight = std::max(nRight, x);
            nTop = std::min(nTop, y);
            nBottom = std::max(nBottom, y);
        }
    }
    const double fHalf = (50 + 2.5) * r;
    std::printf("ratio %.4g: cube silhouette x %d..%d (%d device pixels wide), y %d..%d\n", r, nLeft, nRight,
                nRight - nLeft + 1, nTop, nBottom);
    EXPECT_NEAR(nLeft, cx - fHalf, 1.0);
    EXPECT_NEAR(nRight + 1, cx + fHalf, 1.0);
    EXPECT_NEAR(nTop, cy - fHalf, 1.0);
    EXPECT_NEAR(nBottom + 1, cy + fHalf, 1.0);

    const int q = static_cast<int>(std::lround(25 * r));  // a quarter of the face
    const int nSearch = static_cast<int>(std::ceil(20 * r));
    struct Measure {
        const char* what;
        Names selection;
        Rgb colour;
        int x, y, dx, dy;  // where to start and which way to look
        double fSize;      // ratio-1 pixels
    };
    const int nEdgeTop = cy - static_cast<int>(std::lround(50 * r)) - nSearch / 2;
    const int nVertexX = cx + static_cast<int>(std::lround(50 * r)) - nSearch / 2;
    const int nVertexY = cy - static_cast<int>(std::lround(50 * r));
    const Measure measures[] = {
        {"edge 6 across", Expect({}), TEAL, cx + q, nEdgeTop, 0, 1, 2.0},
        {"highlighted edge 6 across", Expect({0, L, 6}), CYAN, cx + q, nEdgeTop, 0, 1, 5.0},
        {"x axis across, beyond the face", Expect({}), Rgb{255, 0, 0}, cx + 3 * q, cy - nSearch / 2, 0, 1, 2.0},
        {"point 6 along its row", Expect({}), PURPLE, nVertexX, nVertexY, 1, 0, 5.0},
        {"highlighted point 6 along its row", Expect({0, P, 6}), MAGENTA, nVertexX, nVertexY, 1, 0, 10.0},
    };
    for (const Measure& m : measures) {
        SCOPED_TRACE(m.what);
        Select(m.selection);
        const Frame shown = Paint();
        const int n = RunLength(shown, m.colour, m.x, m.y, m.dx, m.dy, nSearch);
        std::printf("ratio %.4g: %s %d device pixels (ratio 1: %g)\n", r, m.what, n, m.fSize);
        // A fractional size covers the pixel centres inside it: the size
        // rounded down or up, depending on where the element falls.
        const double fDevice = m.fSize * r;
        EXPECT_GE(n, std::max(1.0, std::floor(fDevice)));
        EXPECT_LE(n, std::ceil(fDevice));
    }

    // The x axis is 100 r long.
    Select(Expect({}));
    const int nAxis = RunLength(frame, Rgb{255, 0, 0}, cx + q * 3, cy, 1, 0, static_cast<int>(std::ceil(100 * r)));
    EXPECT_NEAR(cx + 3 * q + nAxis, cx + 100 * r, 1.5);
}

// The pick region is 10 ratio-1 pixels square, 10 r device pixels: a click
// whose region reaches vertex 6 picks it, one a device pixel further out
// hits nothing. Edges of the region count as inside.
TEST_F(KestrovaViewTest, PickRegionIsTenRatioOnePixelsAtTheDevicePixel) {
    const double r = Ratio();
    const double fVertexX = View().m_nWidth / 2 + 50 * r;   // window x of vertex 6
    const double fVertexY = View().m_nHeight / 2 + 50 * r;  // window y, upward
    const double fReach = fVertexX + 5 * r;
    const int nInside = static_cast<int>(std::ceil(fReach)) - 1;
    const int nOutside = static_cast<int>(std::floor(fReach)) + 1;
    const int nClientY = View().m_nHeight - static_cast<int>(std::lround(fVertexY));
    const struct {
        const char* name;
        int x;
        bool bHit;
    } rows[] = {
        {"region reaches the vertex", nInside, true},
        {"one device pixel further", nOutside, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.name << " at (" << row.x << ", " << nClientY << "), ratio " << r);
        Select(Expect({}));
        Send(WM_RBUTTONUP, row.x, nClientY);
        EXPECT_EQ(View().Selection(), row.bHit ? Expect({0, P, 6}) : Expect({}));
    }
}

// A pan follows the pointer device pixel for device pixel; a zoom step goes
// by the travel in ratio-1 pixels, and a wheel notch zooms by the same
// factor at every ratio.
TEST_F(KestrovaViewTest, PanAndZoomGoByRatioOnePixels) {
    const double r = Ratio();
    Drag(WM_MBUTTONDOWN, WM_MBUTTONUP, {{{400, 300}}, {{437, 281}}});
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(0, 0, 0, mv, pr, vp, &wx, &wy, &wz);
    EXPECT_NEAR(wx, 437.0, 1e-3);
    EXPECT_NEAR(vp[3] - wy, 281.0, 1e-3);

    const struct {
        const char* name;
        std::function<void(KestrovaViewTest&)> step;
        float fScale;  // from 10
    } rows[] = {
        {"wheel notch away", [](KestrovaViewTest& t) { t.WheelAt(120); }, 10.570181f},
        {"wheel notch toward", [](KestrovaViewTest& t) { t.WheelAt(-120); }, 9.460576f},
        {"40 ratio-1 pixels of upward travel",
         [r](KestrovaViewTest& t) {
             t.View().m_nLastY = 300;
             t.View().m_nTrackMode = CKestrovaView::TRACK_ZOOM;
             const int y = 300 - static_cast<int>(std::lround(40 * r));
             t.View().SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(400, static_cast<WORD>(y)));
             t.View().m_nTrackMode = CKestrovaView::TRACK_NONE;
         },
         10.570181f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Reopen(800, 600));
        row.step(*this);
        EXPECT_FLOAT_EQ(View().m_fScale, row.fScale);
    }
}
