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

}  // namespace platform
