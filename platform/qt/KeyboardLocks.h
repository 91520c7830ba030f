// Internal: the keyboard's lock states as the window system holds them.
#pragma once

namespace platform {

struct KeyboardLocks {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
};

// Reads the Caps, Num and Scroll Lock indicators: on X11 the core
// keyboard's (keyboard extension), on Wayland those of the lock state the
// compositor last sent this client (it sends it only while the client has
// the keyboard focus). A lock that cannot be read counts as off, so its pane
// stays blank (also on any other window system, or a seat without keyboard).
KeyboardLocks ReadKeyboardLocks() noexcept;

// Called on the user-interface thread when the locks may have changed with
// no key event here to show it: the Wayland compositor may send the new
// state apart from the key that changed it. (On X11 the key events come
// after the state has changed.) A listener is added for the life of its
// window and removed before the window goes.
using KeyboardLocksListener = void (*)(void* pContext);
void AddKeyboardLocksListener(KeyboardLocksListener pfnListener, void* pContext);
void RemoveKeyboardLocksListener(KeyboardLocksListener pfnListener, void* pContext) noexcept;

}  // namespace platform
