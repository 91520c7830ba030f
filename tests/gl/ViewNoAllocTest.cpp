// Nothing the views do per message, per motion step, per frame or per pick
// allocates from the free store: the global operator new is counted
// (CountingNew.h) around bursts of each, after one unmeasured burst in which
// the toolkit and the driver build what they keep.
#include <CKestrovaView.h>
#include <COpenGLBaseView.h>
#include <COpenGLTrackView.h>
#include <CountingNew.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <ViewProbe.h>
#include <WinUser.h>

#include <gtest/gtest.h>

namespace {

using TrackView = testsupport::TrackViewProbe<COpenGLTrackView>;

// operator new calls while burst runs.
template <class Burst>
long NewCallsIn(Burst&& burst) {
    const long nBefore = NewCallCount();
    burst();
    return NewCallCount() - nBefore;
}

// operator new calls in the second of two rounds of prepare, then burst:
// the first lets the toolkit and the driver build what they keep.
template <class Prepare, class Burst>
long NewCallsInTheSecondRound(Prepare&& prepare, Burst&& burst) {
    long nCalls = 0;
    for (int nRound = 0; nRound < 2; ++nRound) {
        prepare();
        nCalls = NewCallsIn(burst);
    }
    return nCalls;
}

TEST(ViewNoAllocTest, TheBaseViewDispatchesMessagesWithoutAllocating) {
    ViewHarness<COpenGLBaseView> harness;
    ASSERT_TRUE(harness.Show(320, 240));
    COpenGLBaseView& view = harness.View();
    struct Row {
        const char* name;
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Mapped by the view, and unmapped ones that go on to default processing.
    const Row rows[] = {
        {"erase background", WM_ERASEBKGND, 0, 0},
        {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 240)},
        {"mouse move (default processing)", WM_MOUSEMOVE, 0, MAKELPARAM(10, 10)},
        {"wheel (default processing)", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(10, 10)},
        {"unknown command", WM_COMMAND, MAKEWPARAM(40000, 0), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view.SendMessage(row.nMessage, row.wParam, row.lParam);
        EXPECT_EQ(NewCallsIn([&] {
                      for (int i = 0; i < 1000; ++i) view.SendMessage(row.nMessage, row.wParam, row.lParam);
                  }),
                  0);
    }
}

// Whole frames, swap included. Only C++ allocation is seen here: what the
// driver takes with malloc inside the swap is its own business.
TEST(ViewNoAllocTest, TheBaseViewsFramesAllocateNothing) {
    ViewHarness<COpenGLBaseView> harness;
    ASSERT_TRUE(harness.Show(800, 600));
    COpenGLBaseView& view = harness.View();
    ASSERT_TRUE(harness.MakeCurrent());
    for (int i = 0; i < 3; ++i) view.SendMessage(WM_PAINT);  // the list is compiled, the driver warmed up
    platform::testing::ClearEvents();
    const long nCalls = NewCallsIn([&] {
        for (int i = 0; i < 100; ++i) view.SendMessage(WM_PAINT);
    });
    EXPECT_EQ(platform::testing::CountEvents(platform::testing::Event::SwapBuffers), 100);
    EXPECT_EQ(nCalls, 0) << "operator new calls in 100 frames";
}

TEST(ViewNoAllocTest, TrackballStepsAllocateNothing) {
    ViewHarness<TrackView> harness;
    ASSERT_TRUE(harness.Show(640, 480));
    TrackView& view = harness.View();
    ASSERT_TRUE(harness.MakeCurrent());
    struct Row {
        const char* name;
        UINT nPress, nRelease;  // 0: a wheel burst
    };
    const Row rows[] = {
        {"rotate", WM_LBUTTONDOWN, WM_LBUTTONUP},
        {"pan", WM_MBUTTONDOWN, WM_MBUTTONUP},
        {"zoom", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto prepare = [&] {
            platform::testing::PumpEvents();
            harness.MakeCurrent();
            // Arming the platform's repaint timer may allocate inside the
            // toolkit, once per frame; with a repaint already pending only
            // the steps themselves are counted.
            view.Invalidate();
        };
        auto steps = [&] {
            if (row.nPress != 0) {
                view.Mouse(row.nPress, 320, 240);
                for (int i = 0; i < 500; ++i) view.Mouse(WM_MOUSEMOVE, 320 + i % 97, 240 - i % 61);
                view.Mouse(row.nRelease, 330, 250);
            } else {
                for (int i = 0; i < 500; ++i) view.Wheel(i % 2 == 0 ? 120 : -120);
            }
        };
        EXPECT_EQ(NewCallsInTheSecondRound(prepare, steps), 0);
    }
}

TEST(ViewNoAllocTest, DrawingPickingAndChoosingAllocateNothing) {
    ViewHarness<CKestrovaView> harness;
    ASSERT_TRUE(harness.Show(800, 600));
    CKestrovaView& view = harness.View();
    ASSERT_TRUE(harness.MakeCurrent());
    view.ApplyRotation(20.0f, 1.0f, 1.0f, 0.0f);

    const GLuint names[CKestrovaView::MAX_SELECTION_NAMES] = {0, CKestrovaView::NAME_LINES, 14};
    const GLuint buffer[] = {3, 10, 20, 0, CKestrovaView::NAME_TRIANGLES, 4,
                             3, 10, 20, 0, CKestrovaView::NAME_POINTS, 6,
                             11, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Row {
        const char* name;
        void (*run)(CKestrovaView& view, const GLuint* pNames, const GLuint* pBuffer);
    };
    const Row rows[] = {
        {"draw, nothing selected",
         [](CKestrovaView& v, const GLuint*, const GLuint*) { v.ProcessScene(CKestrovaView::SCENE_DRAW, nullptr); }},
        {"draw with a highlight",
         [](CKestrovaView& v, const GLuint* pNames, const GLuint*) {
             v.ProcessScene(CKestrovaView::SCENE_APPLY_HIT, pNames);
             v.ProcessScene(CKestrovaView::SCENE_DRAW, nullptr);
         }},
        {"pick a hit", [](CKestrovaView& v, const GLuint*, const GLuint*) { v.PickAt(400, 300); }},
        {"pick nothing", [](CKestrovaView& v, const GLuint*, const GLuint*) { v.PickAt(3, 3); }},
        {"choose among records",
         [](CKestrovaView&, const GLuint*, const GLuint* pBuffer) {
             GLuint result[CKestrovaView::MAX_SELECTION_NAMES];
             CKestrovaView::ChooseNearestHit(pBuffer, 3, result);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NewCallsInTheSecondRound([] {},
                                           [&] {
                                               for (int i = 0; i < 50; ++i) row.run(view, names, buffer);
                                           }),
                  0);
    }
}

}  // namespace
