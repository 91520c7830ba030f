// Seams for tests: observe what the platform did (an ordered log of surface
// events and default processing), answer its dialogs, and drive its event
// processing. Application code never calls these. A test that makes a
// window-system call fail does so through the system calls it installs
// (SystemCalls.h), not here.
#pragma once

#include "AfxTypes.h"

#include <cstddef>

namespace platform::testing {

enum class Event {
    GetDC,
    ReleaseDC,
    CreateContext,
    DeleteContext,
    MakeCurrent,
    SwapBuffers,
    Paint,
    DefaultProcessing,
    MessageBox,  // a framework error message (shown or suppressed)
    FileDialog,  // a file dialog was asked for (shown, answered or suppressed)
    SelectionWarmUp,  // a context's selection mode was made ready after its first frame
};

struct LoggedEvent {
    Event event;
    UINT nMessage;  // for DefaultProcessing: the message; else 0
};

// Nothing is logged until a test starts the log (once per process; the
// shipped binary never does). The most recent events, oldest first (a ring
// of fixed size).
void StartEventLog() noexcept;
std::size_t EventCount() noexcept;
LoggedEvent EventAt(std::size_t i) noexcept;
void ClearEvents() noexcept;
int CountEvents(Event event, UINT nMessage = 0) noexcept;

// Called with the device context just before each frame is presented
// (SwapBuffers, its context current), so that a test can read the back
// buffer the swap shows; null stops it.
using PresentObserver = void (*)(HDC hDC) noexcept;
void ObservePresents(PresentObserver pObserver) noexcept;

// File dialogs take queued answers first, oldest first, instead of showing;
// an empty answer is a cancel.
void QueueFileDialogAnswer(const char* lpszPath);
void ClearFileDialogAnswers() noexcept;

// While held, the selection-mode warm-up that follows each context's first
// frame waits; released, it runs at the next idle moment.
void HoldSelectionWarmUps(bool bHold) noexcept;

// Processes pending window-system and posted events, as the message loop would.
void PumpEvents() noexcept;

// Pumps events until hWnd's window is shown on screen (exposed), at most
// nTimeoutMs; true when it is.
bool WaitUntilExposed(HWND hWnd, int nTimeoutMs = 5000) noexcept;

}  // namespace platform::testing
