#include "input/x11/X11KeyboardLocks.h"

#include <QGuiApplication>

// After the toolkit's headers: the X11 headers define macros (KeyPress,
// FocusIn, Bool, None) that would clash with them.
#include <X11/XKBlib.h>

namespace platform {

namespace {

// The indicators' names as atoms, interned in one request the first time a
// display is read, not on every key event.
struct IndicatorAtoms {
    Display* pDisplay = nullptr;
    Atom caps = 0;
    Atom num = 0;
    Atom scroll = 0;
};

const IndicatorAtoms& AtomsOf(Display* pDisplay) {
    static IndicatorAtoms s_atoms;
    if (s_atoms.pDisplay != pDisplay) {
        char szCaps[] = "Caps Lock";
        char szNum[] = "Num Lock";
        char szScroll[] = "Scroll Lock";
        char* names[] = {szCaps, szNum, szScroll};
        Atom atoms[3] = {0, 0, 0};
        if (XInternAtoms(pDisplay, names, 3, False, atoms) == 0) atoms[0] = atoms[1] = atoms[2] = 0;
        s_atoms = {pDisplay, atoms[0], atoms[1], atoms[2]};
    }
    return s_atoms;
}

// Leaves bOn as it is when the keyboard map has no such indicator.
void NamedIndicator(Display* pDisplay, Atom atom, bool& bOn) {
    int nIndex = 0;
    Bool bState = False;
    if (atom == 0 || !XkbGetNamedIndicator(pDisplay, atom, &nIndex, &bState, nullptr, nullptr)) return;
    bOn = bState != False;
}

}  // namespace

void ReadX11KeyboardLocks(KeyLocks& locks) noexcept {
    auto* pX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* pDisplay = pX11 ? pX11->display() : nullptr;
    if (pDisplay == nullptr) return;
    // The indicators by name, as the keyboard map defines them: which
    // modifier a lock sets differs between maps, the indicator's name does not.
    const IndicatorAtoms& atoms = AtomsOf(pDisplay);
    NamedIndicator(pDisplay, atoms.caps, locks.bCaps);
    NamedIndicator(pDisplay, atoms.num, locks.bNum);
    NamedIndicator(pDisplay, atoms.scroll, locks.bScroll);
}

}  // namespace platform
