// The first rendering context of a process: on X11 the platform makes it
// early, beside the toolkit's start-up, and hands it to the first view that
// asks for the buffers it was made with. Whether handed over, made by the
// view itself (other buffers asked for, the early work switched off or made
// to lose its context), it draws exactly what a context made later the
// ordinary way draws, and only the first context can be the early one.
//
// Loaded early, the driver binds to its own libraries first when the
// process allows it; "global-driver" loads it as GLX would.
//
// One process is one case: ctest runs this binary once per row (see
// CMakeLists.txt), with KESTROVA_DRIVER_WARMUP as the row says and
// KESTROVA_TEST_FIRST_BUFFERS ("double" or "single") the buffers the first
// view asks for.
#include <CDC.h>
#include <DriverWarmUp.h>
#include <CView.h>
#include <TestHooks.h>
#include <WinGL.h>
#include <WinUser.h>

#include <GL/gl.h>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using platform::testing::CountEvents;
using platform::testing::Event;

class CPlainView : public CView {
public:
    void OnDraw(CDC*) override {}
};

constexpr int kWidth = 64;
constexpr int kHeight = 48;

PIXELFORMATDESCRIPTOR Descriptor(bool bDouble) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (bDouble ? PFD_DOUBLEBUFFER : 0);
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

// Depth-tested triangles in two colours over each other, a line and a
// point, on a cleared background: the state a view's first frame sets up.
void DrawScene() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.1f, 0.2f, 0.3f, 0.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-0.9f, -0.9f, 0.5f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.9f, -0.8f, -0.5f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.9f, 0.0f);
    glColor3f(1.0f, 1.0f, 0.0f);
    glVertex3f(-0.9f, 0.8f, 0.0f);
    glVertex3f(0.9f, 0.8f, 0.0f);
    glVertex3f(0.0f, -0.9f, 0.0f);
    glEnd();
    glBegin(GL_LINES);
    glColor3f(1.0f, 1.0f, 1.0f);
    glVertex3f(-1.0f, 0.0f, -1.0f);
    glVertex3f(1.0f, 0.1f, -1.0f);
    glEnd();
    glBegin(GL_POINTS);
    glVertex3f(0.5f, 0.5f, -1.0f);
    glEnd();
    glFinish();
}

struct Drawn {
    std::string error;  // empty when it drew
    int nEarly = 0;  // contexts handed over from the early work meanwhile
    std::vector<GLubyte> pixels;
};

// A new view asking for bDouble buffers (set before its native window
// exists, so that they are what it gets), its own context, the scene, read
// back from the buffer it was drawn to.
Drawn DrawInNewView(bool bDouble) {
    Drawn result;
    platform::testing::ClearEvents();
    CPlainView view;
    if (!view.Create(nullptr, 0, nullptr, kWidth, kHeight)) {
        result.error = "Create failed";
        return result;
    }
    {
        CClientDC dc(&view);
        const HDC hDC = dc.GetSafeHdc();
        const PIXELFORMATDESCRIPTOR pfd = Descriptor(bDouble);
        const int nFormat = ChoosePixelFormat(hDC, &pfd);
        HGLRC hRC = nullptr;
        if (hDC == nullptr || nFormat == 0 || SetPixelFormat(hDC, nFormat, &pfd) != TRUE) {
            result.error = "no pixel format";
        } else if (ShowWindow(view.GetSafeHwnd(), SW_SHOW), !platform::testing::WaitUntilExposed(view.GetSafeHwnd())) {
            result.error = "window never exposed";
        } else if ((hRC = wglCreateContext(hDC)) == nullptr || wglMakeCurrent(hDC, hRC) != TRUE) {
            result.error = "no context";
        } else {
            DrawScene();
            result.pixels.assign(static_cast<std::size_t>(kWidth) * kHeight * 3, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, result.pixels.data());
            if (glGetError() != GL_NO_ERROR) result.error = "read back failed";
        }
        if (hRC != nullptr) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(hRC);
        }
    }
    result.nEarly = CountEvents(Event::EarlyContext);
    view.DestroyWindow();
    platform::testing::PumpEvents();
    return result;
}

std::string Variable(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? pszValue : "";
}

TEST(DriverWarmUpTest, FirstContextIsTheEarlyOneOnlyWhenItFitsAndDrawsAsALaterOne) {
    const std::string mode = Variable("KESTROVA_DRIVER_WARMUP");
    const bool bFirstDouble = Variable("KESTROVA_TEST_FIRST_BUFFERS") != "single";
    const bool bX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const int nExpectedEarly = bX11 && (mode.empty() || mode == "global-driver") && bFirstDouble ? 1 : 0;

    const Drawn first = DrawInNewView(bFirstDouble);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.nEarly, nExpectedEarly);
    // The driver was loaded bound to itself whenever the process allowed it
    // (never on Wayland, where EGL loads it).
    EXPECT_EQ(platform::DriverLoadedApart(), bX11 && mode != "0" && platform::DriverMayBindToItself());
    // Later contexts are the view's own, whatever the first one was.
    const Drawn later = DrawInNewView(bFirstDouble);
    ASSERT_EQ(later.error, "");
    EXPECT_EQ(later.nEarly, 0);

    EXPECT_TRUE(first.pixels == later.pixels) << "the first context drew otherwise than a later one";
    // Both drew the scene, not only the background: the triangles' and the
    // line's colours are there.
    const auto has = [&first](GLubyte r, GLubyte g, GLubyte b) {
        for (std::size_t i = 0; i + 2 < first.pixels.size(); i += 3) {
            if (first.pixels[i] == r && first.pixels[i + 1] == g && first.pixels[i + 2] == b) return true;
        }
        return false;
    };
    EXPECT_TRUE(has(255, 255, 0));
    EXPECT_TRUE(has(255, 255, 255));
}

}  // namespace
