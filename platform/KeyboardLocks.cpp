#include "KeyboardLocks.h"

#include <QGuiApplication>

// After the toolkit's headers: the X11 headers define macros (KeyPress,
// Bool, None) that would clash with them.
#include <X11/XKBlib.h>

namespace platform {

namespace {

// Leaves bOn as it is when the keyboard map has no such indicator.
void NamedIndicator(Display* pDisplay, const char* lpszName, bool& bOn) {
    const Atom atom = XInternAtom(pDisplay, lpszName, False);
    int nIndex = 0;
    Bool bState = False;
    if (atom == 0 || !XkbGetNamedIndicator(pDisplay, atom, &nIndex, &bState, nullptr, nullptr)) return;
    bOn = bState != False;
}

}  // namespace

KeyboardLocks ReadKeyboardLocks() noexcept {
    KeyboardLocks locks;
    auto* pApp = qGuiApp;
    auto* pX11 = pApp ? pApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* pDisplay = pX11 ? pX11->display() : nullptr;
    if (pDisplay == nullptr) return locks;
    // The indicators by name, as the keyboard map defines them: which
    // modifier a lock sets differs between maps, the indicator's name does not.
    NamedIndicator(pDisplay, "Caps Lock", locks.bCaps);
    NamedIndicator(pDisplay, "Num Lock", locks.bNum);
    NamedIndicator(pDisplay, "Scroll Lock", locks.bScroll);
    return locks;
}

}  // namespace platform
