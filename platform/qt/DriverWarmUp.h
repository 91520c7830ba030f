// Internal: the OpenGL driver's start-up, begun early on a thread of its own
// so that it overlaps the toolkit's. Only platform sources include this.
#pragma once

#include <memory>

class QOpenGLContext;
class QSurfaceFormat;

namespace platform {

// Begins, on threads of its own, what the first OpenGL window would
// otherwise do on the user-interface thread: loading the driver and setting
// up its GLX state for the toolkit's X11 connection, or its EGL display for
// the toolkit's Wayland connection. Called once, right after the toolkit's
// application object exists. Does nothing on any other platform, when no
// thread can be started, or
// KESTROVA_DRIVER_WARMUP is "0"; the first window then does all of it, as it
// would without this. While the work runs, an X11 connection found broken,
// on either thread, ends the process at once with status 1, as the toolkit
// would end it, but without the exit handlers (DriverWarmUp.cpp says why).
void BeginDriverWarmUp() noexcept;

// Returns once the early work is over (at once when none was begun). The
// user-interface thread calls it before anything of its own touches OpenGL
// or shows a window: until then the work may be waiting for the display's
// replies, and the toolkit's own requests must not wait beside it
// (DriverWarmUp.cpp says why).
void WaitForDriverWarmUp() noexcept;

// On X11 the early work goes on to make the first view's OpenGL context,
// which is the same whatever window it later draws in. Hands it over when
// it asked for what format asks for, else returns null and lets it go; the
// caller then makes its own, as it would without this.
// Only the first call can get one. KESTROVA_DRIVER_WARMUP "driver" leaves
// the context out of the early work, "lose-context" makes it and then lets
// it go as though it had failed.
std::unique_ptr<QOpenGLContext> TakeEarlyContext(const QSurfaceFormat& format) noexcept;

// Whether the early work may load the driver with its own libraries ahead
// of the process's in their symbol lookups (DriverWarmUp.cpp says when;
// KESTROVA_DRIVER_WARMUP "global-driver" never), and whether the last early
// work did so.
bool DriverMayBindToItself() noexcept;
bool DriverLoadedApart() noexcept;

// Returns once all the early work is over, letting go of a context nobody
// took. The user-interface thread calls it before the toolkit, whose
// connection the work uses, goes away.
void FinishDriverWarmUp() noexcept;

}  // namespace platform
