// Internal: the OpenGL driver's start-up, begun early on a thread of its own
// so that it overlaps the toolkit's. Only platform sources include this.
#pragma once

namespace platform {

// Begins, on a thread of its own, what the first OpenGL window would
// otherwise do on the user-interface thread: loading the driver and setting
// up its GLX state for the toolkit's X11 connection, or its EGL display for
// the toolkit's Wayland connection. Called once, right after the toolkit's
// application object exists. Does nothing on any other platform, when no
// thread can be started, or
// KESTROVA_DRIVER_WARMUP is "0"; the first window then does all of it, as it
// would without this.
void BeginDriverWarmUp() noexcept;

// Returns once the early work is over (at once when none was begun). The
// user-interface thread calls it before anything of its own touches OpenGL
// and before the toolkit, whose connection the work uses, goes away.
void FinishDriverWarmUp() noexcept;

}  // namespace platform
