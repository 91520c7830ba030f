// Internal: the keyboard's lock indicators on Wayland (input/KeyboardLocks.cpp asks
// here when the window system is Wayland). Only platform sources include this.
#pragma once

#include "WindowBackend.h"

namespace platform {

// The Caps, Num and Scroll Lock indicators of the lock state the compositor
// last sent this client, read by name from the compositor's keyboard map.
// The first call binds a keyboard of its own on the toolkit's connection;
// from then on a new lock state that arrives apart from a read is told to
// the listeners (TellKeyboardLocksListeners). False, locks untouched, where
// the connection or its keyboard cannot be reached.
bool ReadWaylandKeyboardLocks(KeyLocks& locks) noexcept;

}  // namespace platform
