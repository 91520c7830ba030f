// Internal: the keyboard's lock indicators on X11 (input/KeyboardLocks.cpp asks
// here when the window system is X11). Only platform sources include this.
#pragma once

#include "WindowBackend.h"

namespace platform {

// The core keyboard's Caps, Num and Scroll Lock indicators, through Xlib's
// keyboard extension on the toolkit's connection. A lock that cannot be
// read is left as it is.
void ReadX11KeyboardLocks(KeyLocks& locks) noexcept;

}  // namespace platform
