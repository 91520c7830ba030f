// Internal: the keyboard's lock states from the system's key state, and
// the listeners told of possible changes. While anyone listens, two hooks
// of this thread watch for the signs: every key message any message loop
// takes (the framework's, a modal dialog's, the system's own in a menu or
// a common dialog), and the activations sent to the application's windows.
#pragma once

#include <WindowBackend.h>

namespace platform::win32 {

KeyLocks ReadKeyboardLocks() noexcept;
void AddKeyboardLocksListener(KeyLocksListener& listener);
void RemoveKeyboardLocksListener(KeyLocksListener& listener) noexcept;

}  // namespace platform::win32
