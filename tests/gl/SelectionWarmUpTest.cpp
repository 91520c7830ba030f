// The selection-mode pass the platform runs on each context once its first
// frame is shown: it builds what the driver needs for the context's first
// pick, runs once per context, at the next idle moment, leaves the view and
// OpenGL exactly as it found them, requests no repaint, and keeps away from
// contexts that are gone.
#include <CKestrovaView.h>
#include <CountingNew.h>
#include <GlReadBack.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <ViewProbe.h>
#include <WinUser.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

using platform::testing::CountEvents;
using platform::testing::Event;

using testsupport::ReadInteger;

class CProbeView : public testsupport::TrackViewProbe<CKestrovaView> {
public:
    using CKestrovaView::m_nSelection;
};

// Everything of the view and of its context that a pass could disturb.
struct State {
    std::array<GLuint, CKestrovaView::MAX_SELECTION_NAMES> selection{};
    std::array<GLfloat, 16> rotation{};
    float fCenterX = 0, fCenterY = 0, fCenterZ = 0, fScale = 0;
    std::array<GLfloat, 16> modelview{}, projection{};
    GLint nMatrixMode = 0, nRenderMode = 0, nNameDepth = 0, nAttribDepth = 0;
    GLint nModelviewDepth = 0, nProjectionDepth = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> colour{};
    GLfloat fLineWidth = 0, fPointSize = 0;
    GLenum nError = GL_NO_ERROR;

    static State Of(CProbeView& view) {
        State s;
        for (int k = 0; k < CKestrovaView::MAX_SELECTION_NAMES; ++k) s.selection[k] = view.m_nSelection[k];
        for (int k = 0; k < 16; ++k) s.rotation[k] = view.m_mRotation[k];
        s.fCenterX = view.m_vCenter.x;
        s.fCenterY = view.m_vCenter.y;
        s.fCenterZ = view.m_vCenter.z;
        s.fScale = view.m_fScale;
        s.modelview = testsupport::ReadMatrix(GL_MODELVIEW_MATRIX);
        s.projection = testsupport::ReadMatrix(GL_PROJECTION_MATRIX);
        s.nMatrixMode = ReadInteger(GL_MATRIX_MODE);
        s.nRenderMode = ReadInteger(GL_RENDER_MODE);
        s.nNameDepth = ReadInteger(GL_NAME_STACK_DEPTH);
        s.nAttribDepth = ReadInteger(GL_ATTRIB_STACK_DEPTH);
        s.nModelviewDepth = ReadInteger(GL_MODELVIEW_STACK_DEPTH);
        s.nProjectionDepth = ReadInteger(GL_PROJECTION_STACK_DEPTH);
        glGetIntegerv(GL_VIEWPORT, s.viewport.data());
        glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
        glGetFloatv(GL_LINE_WIDTH, &s.fLineWidth);
        glGetFloatv(GL_POINT_SIZE, &s.fPointSize);
        // Reading the error clears it; it is read last, after everything else.
        s.nError = glGetError();
        return s;
    }
    bool operator==(const State&) const = default;
};

class SelectionWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::testing::HoldSelectionWarmUps(true);
        platform::testing::ClearEvents();
    }
    void TearDown() override {
        platform::testing::HoldSelectionWarmUps(false);
        platform::testing::PumpEvents();
    }
    // Lets the held warm-ups run at the next idle moment, as the message
    // loop would.
    static void ReleaseAndIdle() {
        platform::testing::HoldSelectionWarmUps(false);
        platform::testing::PumpEvents();
        platform::testing::PumpEvents();
    }
};

TEST_F(SelectionWarmUpTest, RunsOnceAfterTheFirstFrameAndLeavesViewAndOpenGLAsFound) {
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(harness.Show(640, 480));
    CProbeView& view = harness.View();
    ASSERT_TRUE(harness.MakeCurrent());
    ASSERT_GE(CountEvents(Event::SwapBuffers), 1) << "the first frame is shown";
    EXPECT_EQ(CountEvents(Event::SelectionWarmUp), 0) << "held until idle";

    // A camera, a selection and state that no pass would leave by chance.
    view.ApplyRotation(25.0f, 1.0f, 2.0f, 0.0f);
    const GLuint names[CKestrovaView::MAX_SELECTION_NAMES] = {0, CKestrovaView::NAME_TRIANGLES, 7};
    view.ProcessScene(CKestrovaView::SCENE_APPLY_HIT, names);
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glLineWidth(3.0f);
    glPointSize(6.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    const State before = State::Of(view);
    ASSERT_EQ(before.nError, GL_NO_ERROR);

    platform::testing::ClearEvents();
    ReleaseAndIdle();
    EXPECT_EQ(CountEvents(Event::SelectionWarmUp), 1);
    EXPECT_EQ(CountEvents(Event::Paint), 0) << "no repaint requested";
    EXPECT_EQ(CountEvents(Event::SwapBuffers), 0);
    const State after = State::Of(view);
    EXPECT_TRUE(after == before);
    EXPECT_EQ(after.selection, before.selection);
    EXPECT_EQ(after.modelview, before.modelview);
    EXPECT_EQ(after.projection, before.projection);
    EXPECT_EQ(after.nMatrixMode, GL_PROJECTION);
    EXPECT_EQ(after.nRenderMode, GL_RENDER);
    EXPECT_EQ(after.nNameDepth, before.nNameDepth);
    EXPECT_EQ(after.nError, GL_NO_ERROR);

    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();

    // Later frames run no second pass, and picking works as ever.
    for (int i = 0; i < 3; ++i) {
        view.Invalidate(FALSE);
        UpdateWindow(view.GetSafeHwnd());
        platform::testing::PumpEvents();
    }
    EXPECT_EQ(CountEvents(Event::SelectionWarmUp), 1);
    view.ProcessScene(CKestrovaView::SCENE_APPLY_HIT, std::array<GLuint, 10>{}.data());
    EXPECT_GT(view.PickAt(view.m_nWidth / 2, 240), 0);
    EXPECT_NE(view.m_nSelection[1], 0u);
}

// The driver builds its selection path per context, in C++ on the calling
// thread (some 16,000 operator new calls here); after the pass the context's
// first pick finds it built. A pass that did nothing would leave it to the
// first pick, and so to the user's first right click.
TEST_F(SelectionWarmUpTest, TheFirstPickAfterThePassBuildsNothing) {
    struct Row {
        const char* name;
        bool bPassRun;
    };
    const Row rows[] = {
        {"pass held: the first pick builds the selection path", false},
        {"pass run: the first pick finds it built", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::testing::HoldSelectionWarmUps(true);
        ViewHarness<CProbeView> harness;
        ASSERT_TRUE(harness.Show(640, 480));
        if (row.bPassRun) ReleaseAndIdle();
        ASSERT_TRUE(harness.MakeCurrent());
        const long nBefore = NewCallCount();
        EXPECT_GT(harness.View().PickAt(320, 240), 0);
        const long nCalls = NewCallCount() - nBefore;
        if (row.bPassRun) {
            EXPECT_EQ(nCalls, 0) << "operator new calls in the first pick";
        } else {
            EXPECT_GT(nCalls, 0) << "the driver's first selection pass went unseen";
        }
    }
}

TEST_F(SelectionWarmUpTest, EachContextGetsItsOwnAndTheCurrentOneStaysCurrent) {
    ViewHarness<CProbeView> a;
    ViewHarness<CProbeView> b;
    ASSERT_TRUE(a.Show(320, 240));
    ASSERT_TRUE(b.Show(400, 300));
    // a is current; b's pass needs b's context made current for a while.
    ASSERT_TRUE(a.MakeCurrent());
    const State before = State::Of(a.View());
    ASSERT_EQ(before.viewport, (std::array<GLint, 4>{0, 0, 320, 240}));

    platform::testing::ClearEvents();
    ReleaseAndIdle();
    EXPECT_EQ(CountEvents(Event::SelectionWarmUp), 2);
    EXPECT_TRUE(State::Of(a.View()) == before) << "a's context is current again, as it was";
}

TEST_F(SelectionWarmUpTest, AContextDeletedBeforeIdleIsLeftAlone) {
    struct Row {
        const char* name;
        void (*drop)(CProbeView& view);
    };
    const Row rows[] = {
        {"window destroyed with its context", [](CProbeView& view) { view.DestroyWindow(); }},
        {"context deleted, window kept",
         [](CProbeView& view) {
             ASSERT_TRUE(wglDeleteContext(view.m_hRC));
             view.m_hRC = nullptr;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        platform::testing::HoldSelectionWarmUps(true);
        ViewHarness<CProbeView> harness;
        ASSERT_TRUE(harness.Show(320, 240));
        ASSERT_GE(CountEvents(Event::SwapBuffers), 1);
        platform::testing::ClearEvents();
        row.drop(harness.View());
        EXPECT_EQ(CountEvents(Event::DeleteContext), 1);
        ReleaseAndIdle();
        EXPECT_EQ(CountEvents(Event::SelectionWarmUp), 0);
    }
}

TEST_F(SelectionWarmUpTest, NoFrameNoPass) {
    // A context that never showed a frame has nothing to prepare yet.
    ViewHarness<CProbeView> harness;
    ASSERT_TRUE(harness.View().Create(nullptr, 0, nullptr, 320, 240));
    harness.View().SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240));
    ASSERT_TRUE(harness.MakeCurrent());
    ReleaseAndIdle();
    EXPECT_EQ(CountEvents(Event::SelectionWarmUp), 0);
}

}  // namespace

