// The harness's own probes, where a probe that disturbs what it watches
// would make end-to-end tests fail by chance.
#include "E2eSession.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// The server's time, read from a property change on a window made for it.
Time ServerTime(Display* pDisplay) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 1, 1, 0, 0, InputOnly,
                                        CopyFromParent, CWEventMask, &attributes);
    XChangeProperty(pDisplay, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event{};
    XWindowEvent(pDisplay, window, PropertyChangeMask, &event);
    XDestroyWindow(pDisplay, window);
    return event.xproperty.time;
}

TEST(E2eSessionTest, WaitingForAKeyboardGrabTakesNoGrabOfItsOwn) {
    e2e::E2eSession session;
    ASSERT_TRUE(session.StartServer()) << session.Error();
    Display* pOther = XOpenDisplay(session.DisplayName().c_str());
    ASSERT_NE(pOther, nullptr);
    const Time before = ServerTime(pOther);
    // The server's clock moves on, so that any grab the probe took would
    // come after `before`.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    EXPECT_FALSE(session.WaitForKeyboardGrab(std::chrono::milliseconds(300))) << "nobody holds a grab";
    // A grab stamped earlier than the last grab is refused as too late; one
    // stamped `before` is taken only if the probe grabbed nothing since.
    EXPECT_EQ(XGrabKeyboard(pOther, DefaultRootWindow(pOther), False, GrabModeAsync, GrabModeAsync, before),
              GrabSuccess);
    XSync(pOther, False);
    EXPECT_TRUE(session.WaitForKeyboardGrab(std::chrono::seconds(5))) << "another client holds the grab";

    XUngrabKeyboard(pOther, CurrentTime);
    XSync(pOther, False);
    EXPECT_FALSE(session.WaitForKeyboardGrab(std::chrono::milliseconds(300))) << "the grab has ended";
    XCloseDisplay(pOther);
}

}  // namespace
