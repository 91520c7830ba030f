// Real lock-key presses on the test's display (XTest), kept apart from the
// tests because the X11 headers' macros clash with the toolkit's names.
#pragma once

namespace locktest {

enum class Lock { Caps, Num, Scroll };

// Presses and releases the lock's key once; false when the display or the
// key is not there.
bool TapLockKey(Lock lock);
// Whether the server reports the lock's indicator on.
bool IsLockOn(Lock lock);
// Gives Scroll Lock a modifier (bOn) or takes it away again; the server's
// default keyboard map lets Scroll Lock lock nothing.
bool MapScrollLock(bool bOn);

}  // namespace locktest
