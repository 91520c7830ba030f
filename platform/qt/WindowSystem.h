// Internal: which window system the toolkit drives, decided in this one
// place. Only platform sources include this; what differs between X11 and
// Wayland asks here, not the toolkit's platform name.
#pragma once

struct wl_display;

namespace platform {

enum class WindowSystem {
    X11,        // the toolkit's xcb plug-in
    Wayland,    // one of its Wayland plug-ins
    Offscreen,  // offscreen or minimal: no screen that anyone sees
    Other,      // any other plug-in, or no toolkit (yet)
};

// Decided at the first call once the toolkit has started (its plug-in is
// chosen then and stays for the run); Other while there is no toolkit,
// before it starts or after it has gone.
WindowSystem CurrentWindowSystem() noexcept;

// On Wayland the toolkit's own connection to the compositor; null elsewhere.
wl_display* ToolkitWaylandDisplay() noexcept;

}  // namespace platform
