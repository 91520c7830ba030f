// Internal: start-up measurement. With KESTROVA_FIRST_FRAME set, the first
// frame shown (the first successful SwapBuffers) prints
// "first-frame <CLOCK_REALTIME nanoseconds>" on standard output; with the
// value "close" the frame that shows it is then closed as its close box
// would, so a run ends by itself through the normal exit path (benchmarks,
// process tests).
#pragma once

class QWindow;

namespace platform {

// A frame was presented on pSurface.
void NoteFrameSwapped(QWindow* pSurface) noexcept;

}  // namespace platform
