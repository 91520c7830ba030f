// Internal: the keyboard's lock states as the window system holds them.
#pragma once

namespace platform {

struct KeyboardLocks {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
};

// Reads the Caps, Num and Scroll Lock indicators of the core keyboard (X11
// keyboard extension). A lock that cannot be read counts as off, so its
// pane stays blank (also on any other window system).
KeyboardLocks ReadKeyboardLocks() noexcept;

}  // namespace platform
