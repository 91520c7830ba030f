/*
 * Presses lock keys and reads their indicators over one X connection, which the public functions
 * share and which is opened on first use. A Lock is turned into a key symbol and then into the
 * server's key code, or into an indicator name for reading the state back. A missing display or
 * key code gives false before any key event or new modifier map goes out.
 */
#include "LockKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace locktest {

namespace {

Display* TestDisplay() {
    static Display* s_pDisplay = XOpenDisplay(nullptr);
    return s_pDisplay;
}

KeySym SymOf(Lock lock) {
    switch (lock) {
    case Lock::Caps: return XK_Caps_Lock;
    case Lock::Num: return XK_Num_Lock;
    case Lock::Scroll: return XK_Scroll_Lock;
    }
    return NoSymbol;
}

const char* IndicatorOf(Lock lock) {
    switch (lock) {
    case Lock::Caps: return "Caps Lock";
    case Lock::Num: return "Num Lock";
    case Lock::Scroll: return "Scroll Lock";
    }
    return "";
}

}  // namespace

bool TapLockKey(Lock lock) {
    Display* pDisplay = TestDisplay();
    if (pDisplay == nullptr) return false;
    const KeyCode code = XKeysymToKeycode(pDisplay, SymOf(lock));
    if (code == 0) return false;
    XTestFakeKeyEvent(pDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(pDisplay, code, False, CurrentTime);
    // Xlib only queues the two events; XSync sends them and waits until the server has processed
    // them, so a state read afterwards follows the press.
    XSync(pDisplay, False);
    return true;
}

bool IsLockOn(Lock lock) {
    Display* pDisplay = TestDisplay();
    if (pDisplay == nullptr) return false;
    Bool bState = False;
    int nIndex = 0;
    const Atom atom = XInternAtom(pDisplay, IndicatorOf(lock), False);
    // An indicator the server does not know makes the call fail, so it reads as off.
    return XkbGetNamedIndicator(pDisplay, atom, &nIndex, &bState, nullptr, nullptr) && bState;
}

bool MapScrollLock(bool bOn) {
    Display* pDisplay = TestDisplay();
    if (pDisplay == nullptr) return false;
    const KeyCode code = XKeysymToKeycode(pDisplay, XK_Scroll_Lock);
    if (code == 0) return false;
    XModifierKeymap* pMap = XGetModifierMapping(pDisplay);
    // Inserting can return a larger map in place of the one passed in, so the result must replace
    // pMap before it is set and freed.
    pMap = bOn ? XInsertModifiermapEntry(pMap, code, Mod3MapIndex) : XDeleteModifiermapEntry(pMap, code, Mod3MapIndex);
    const bool bDone = XSetModifierMapping(pDisplay, pMap) == MappingSuccess;
    XFreeModifiermap(pMap);
    XSync(pDisplay, False);
    return bDone;
}

}  // namespace locktest
