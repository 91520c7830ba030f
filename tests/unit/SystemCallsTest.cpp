// The window system's calls on handles as the framework's stand-ins make
// them, on the fake backend's system calls: capture that lets go of a
// window as it goes, device contexts that device-context objects give
// back, and the system's failure results while no calls are installed.
#include "FakeBackend.h"

#include <CDC.h>
#include <CView.h>
#include <NativeWindow.h>
#include <WinGL.h>
#include <WinUser.h>

#include <gtest/gtest.h>

namespace {

PIXELFORMATDESCRIPTOR Format() noexcept {
    PIXELFORMATDESCRIPTOR pfd{};
    // Win32 structures of this kind name their own size and version, so both are set before the
    // format is asked for.
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    return pfd;
}
// Built once at start-up and only read afterwards, so the tests can share its address.
const PIXELFORMATDESCRIPTOR kFormat = Format();

class CTestView : public CView {
public:
    void OnDraw(CDC*) override {}
};

class SystemCallsTest : public ::testing::Test {
protected:
    // The width of 200 comes back as the right edge of the paint rectangle in a test below, so the
    // two must change together. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_first.Create(nullptr, 0, nullptr, 200, 100));
        ASSERT_TRUE(m_second.Create(nullptr, 0, nullptr, 200, 100));
    }

    // Declared before the views, so it is constructed before them and destroyed after them.
    fake::Backend m_backend;
    CTestView m_first;
    CTestView m_second;
};

TEST_F(SystemCallsTest, CaptureLetsGoOfAWindowAsItGoes) {
    const HWND hFirst = m_first.GetSafeHwnd();
    const HWND hSecond = m_second.GetSafeHwnd();
    // Each call returns the holder it replaces: null, then the first window, then the second.
    EXPECT_EQ(SetCapture(hFirst), nullptr);
    EXPECT_EQ(SetCapture(hSecond), hFirst) << "the previous holder";
    EXPECT_EQ(SetCapture(hFirst), hSecond);
    // The window that held it before goes: the holder now is untouched.
    m_second.DestroyWindow();
    EXPECT_EQ(GetCapture(), hFirst);
    m_first.DestroyWindow();
    EXPECT_EQ(GetCapture(), nullptr) << "held by a window that is gone";
    EXPECT_TRUE(ReleaseCapture());
}

TEST_F(SystemCallsTest, GuardsFollowTheWindowTheyAreResetTo) {
    platform::WindowGuard guard(m_first.GetSafeHwnd());
    // Both guards start on the first window and only one is moved, so the same destruction must
    // empty one and leave the other.
    platform::WindowGuard other(m_first.GetSafeHwnd());
    guard.Reset(m_second.GetSafeHwnd());
    m_first.DestroyWindow();
    EXPECT_FALSE(other) << "still watching the first window";
    EXPECT_EQ(guard.Get(), m_second.GetSafeHwnd()) << "no longer watching the first window";
    m_second.DestroyWindow();
    EXPECT_FALSE(guard);
}

TEST_F(SystemCallsTest, DeviceContextObjectsGiveTheirDeviceContextsBack) {
    {
        // The inner block ends both objects' lives before the count is read below, since their
        // destructors give the device contexts back.
        CClientDC client(&m_first);
        ASSERT_NE(client.GetSafeHdc(), nullptr);
        EXPECT_EQ(m_backend.m_nDCsHeld, 1);
        CPaintDC paint(&m_first);
        EXPECT_EQ(paint.GetSafeHdc(), client.GetSafeHdc()) << "the surface's one device context";
        EXPECT_EQ(paint.m_ps.hdc, paint.GetSafeHdc());
        EXPECT_EQ(paint.m_ps.rcPaint.right, 200);
        // The order is Win32's: a pixel format is chosen, then set, and only then is a rendering
        // context created on the device context.
        const int nFormat = ChoosePixelFormat(client.GetSafeHdc(), &kFormat);
        ASSERT_NE(nFormat, 0);
        ASSERT_TRUE(SetPixelFormat(client.GetSafeHdc(), nFormat, &kFormat));
        const HGLRC hRC = wglCreateContext(client.GetSafeHdc());
        ASSERT_NE(hRC, nullptr);
        EXPECT_TRUE(wglMakeCurrent(client.GetSafeHdc(), hRC));
        EXPECT_TRUE(SwapBuffers(client.GetSafeHdc()));
        EXPECT_TRUE(wglDeleteContext(hRC));
    }
    EXPECT_EQ(m_backend.m_nDCsHeld, 0);
    EXPECT_EQ(m_backend.m_nSwaps, 1);
}

TEST_F(SystemCallsTest, WithoutInstalledCallsEveryCallFailsAsTheSystemWould) {
    platform::SetSystemCalls(nullptr);
    const HWND hWnd = m_first.GetSafeHwnd();
    EXPECT_EQ(GetDC(hWnd), nullptr);
    // Lives to the end of the body, so its destructor runs after the calls are installed again,
    // with a null device context.
    CPaintDC paint(&m_first);
    EXPECT_EQ(paint.GetSafeHdc(), nullptr);
    EXPECT_EQ(SetCapture(hWnd), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(ReleaseCapture());
    EXPECT_EQ(ChoosePixelFormat(nullptr, &kFormat), 0);
    EXPECT_EQ(wglCreateContext(nullptr), nullptr);
    EXPECT_FALSE(SwapBuffers(nullptr));
    // The checks above are non-fatal, so this is reached even when one fails, and the views are
    // destroyed with calls installed.
    platform::SetSystemCalls(&m_backend);
}

}  // namespace
