// What a GL-layer test may need of the window system beyond a window and an
// OpenGL context. The layer runs on X11 and on a headless Wayland
// compositor; a test that needs a facility only X11 gives starts with
//
//   if (const char* pszWhy = platformtest::Missing(platformtest::Facility::PointerWarping)) GTEST_SKIP() << pszWhy;
//
// and so is skipped there with the reason printed, never silently passed.
// What a test checks through the message path and the view's own read-back
// needs none of these and runs on both.
#pragma once

#include <QGuiApplication>
#include <QString>

namespace platformtest {

enum class Facility {
    PointerWarping,    // QCursor::setPos, and so the toolkit's hover tests (QTest::mouseMove)
    XTest,             // real key presses injected into the display server
    WindowActivation,  // an active window with the keyboard focus
};

// Null when the running platform offers the facility, else why it does not.
inline const char* Missing(Facility facility) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return nullptr;
    switch (facility) {
    case Facility::PointerWarping:
        return "needs pointer warping (QCursor::setPos), which only X11 offers: a Wayland client cannot move the pointer";
    case Facility::XTest:
        return "needs XTest to press real keys, which only an X server offers";
    case Facility::WindowActivation:
        return "needs an active window: the headless compositor has no seat, so no window ever gets the keyboard focus";
    }
    return nullptr;
}

}  // namespace platformtest
