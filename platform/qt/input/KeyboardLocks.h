// Internal: the keyboard's lock states as the window system holds them.
#pragma once

#include "WindowBackend.h"

namespace platform {

// Reads the Caps, Num and Scroll Lock indicators: on X11 the core
// keyboard's (keyboard extension), on Wayland those of the lock state the
// compositor last sent this client (it sends it only while the client has
// the keyboard focus). A lock that cannot be read counts as off (also on
// any other window system, or a seat without keyboard).
KeyLocks ReadKeyboardLocks() noexcept;

// Tells listener, on the user-interface thread, whenever the locks may have
// changed: a key pressed or released anywhere in the application (on X11
// the key events come after the state has changed), the application or one
// of its windows activated or focused (the keys may have been pressed in
// others meanwhile), and on Wayland a new lock state from the compositor,
// which it may send apart from the key that changed it. The application's
// events are watched only while someone listens. A listener is removed
// before it goes.
void AddKeyboardLocksListener(KeyLocksListener& listener);
void RemoveKeyboardLocksListener(KeyLocksListener& listener) noexcept;

// Tells the listeners now: for a window system's reader whose lock state
// arrives apart from the application's events (Wayland).
void TellKeyboardLocksListeners();

}  // namespace platform
