// Internal: SIGTERM, SIGINT and SIGHUP (a logout, kill, Ctrl+C, a closed
// terminal) end the application the orderly way, as its Exit command does.
//
// The handler only writes the signal's number into a pipe (the self-pipe
// pattern); the event loop reads it and does the rest, so nothing unsafe
// runs inside the handler. A signal that was ignored when the process
// started (nohup, a background job) stays ignored. A second signal of the
// same kind, once the first has arrived, ends the process at once (the
// system's default action), should the orderly end itself hang.
#pragma once

#include <functional>

namespace platform {

// Catches the signals from now on, before the toolkit starts; whatever
// arrives before WatchExitSignals waits for it.
void CatchExitSignals() noexcept;

// Once the toolkit's application exists: onSignal runs in the event loop,
// once, for the first signal caught.
void WatchExitSignals(std::function<void(int nSignal)> onSignal);

}  // namespace platform
