// No motion step allocates: the global operator new is counted around
// bursts of steps driven through the platform's messages.
#include <COpenGLTrackView.h>
#include <CountingNew.h>
#include <TestHooks.h>
#include <ViewHarness.h>
#include <ViewProbe.h>

#include <gtest/gtest.h>

namespace {

using TestTrackView = testsupport::TrackViewProbe<COpenGLTrackView>;

TEST(TrackViewSteps, AllocateNothing) {
    ViewHarness<TestTrackView> harness;
    ASSERT_TRUE(harness.Show(640, 480));
    TestTrackView& view = harness.View();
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
        // One warm-up round lets the platform set up its repaint machinery.
        for (int nRound = 0; nRound < 2; ++nRound) {
            platform::testing::PumpEvents();
            harness.MakeCurrent();
            // Arming the platform's repaint timer may allocate inside the
            // toolkit, once per frame; with a repaint already pending only
            // the steps themselves are counted.
            view.Invalidate();
            const long nBefore = NewCallCount();
            if (row.nPress != 0) {
                view.Mouse(row.nPress, 320, 240);
                for (int i = 0; i < 500; ++i) view.Mouse(WM_MOUSEMOVE, 320 + i % 97, 240 - i % 61);
                view.Mouse(row.nRelease, 330, 250);
            } else {
                for (int i = 0; i < 500; ++i) view.Wheel(i % 2 == 0 ? 120 : -120);
            }
            const long nCalls = NewCallCount() - nBefore;
            if (nRound == 1) {
                EXPECT_EQ(nCalls, 0);
            }
        }
    }
}

}  // namespace
