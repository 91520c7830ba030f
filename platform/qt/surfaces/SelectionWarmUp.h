// Internal: selection mode made ready on each rendering context before its
// first pick. Only platform sources include this.
#pragma once

class QOpenGLContext;
class QWindow;

namespace platform {

// A frame drawn with pContext on pSurface has been shown. After the first
// one of each context, at the next moment the event loop has nothing else
// to do, one selection-mode pass is run on that context where nobody sees
// it, and never again.
void NoteFrameShown(QOpenGLContext* pContext, QWindow* pSurface) noexcept;

// pContext is about to be deleted: nothing is run on it any more.
void ForgetContext(QOpenGLContext* pContext) noexcept;

// While held, the warm-ups wait; released, they run at the next idle
// moment (TestHooks.h: HoldSelectionWarmUps).
void HoldWarmUps(bool bHold) noexcept;

}  // namespace platform
