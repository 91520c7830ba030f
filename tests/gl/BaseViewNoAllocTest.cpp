// Dispatching messages and running the base view's frames allocate nothing:
// the global operator new is counted around 1000 messages of each kind and
// around 100 frames.
#include <COpenGLBaseView.h>
#include <CountingNew.h>
#include <TestHooks.h>
#include <ViewHarness.h>

#include <gtest/gtest.h>

namespace {

TEST(BaseViewNoAllocTest, DispatchingMessagesAllocatesNothing) {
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
        const long nBefore = NewCallCount();
        for (int i = 0; i < 1000; ++i) view.SendMessage(row.nMessage, row.wParam, row.lParam);
        EXPECT_EQ(NewCallCount() - nBefore, 0);
    }
}

// Whole frames, swap included. Only C++ allocation is seen here: what the
// driver takes with malloc inside the swap is its own business.
TEST(BaseViewNoAllocTest, FramesAllocateNothing) {
    ViewHarness<COpenGLBaseView> harness;
    ASSERT_TRUE(harness.Show(800, 600));
    COpenGLBaseView& view = harness.View();
    ASSERT_TRUE(harness.MakeCurrent());
    for (int i = 0; i < 3; ++i) view.SendMessage(WM_PAINT);  // the list is compiled, the driver warmed up
    platform::testing::ClearEvents();
    const long nBefore = NewCallCount();
    for (int i = 0; i < 100; ++i) view.SendMessage(WM_PAINT);
    const long nCalls = NewCallCount() - nBefore;
    EXPECT_EQ(platform::testing::CountEvents(platform::testing::Event::SwapBuffers), 100);
    EXPECT_EQ(nCalls, 0) << "operator new calls in 100 frames";
}

}  // namespace
