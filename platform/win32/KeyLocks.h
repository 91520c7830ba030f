// Internal: the keyboard's lock states from the system's key state, and
// the listeners told of possible changes: every key message that this
// backend's message loops take (DeliverMessage: the application's loop and
// its modal dialogs'). Activation needs no sign here: the frame updates its
// bars, lock panes included, whenever it becomes active again, and so does
// it after a menu closes, which is how a lock key pressed in another
// program, a menu or a common dialog shows.
#pragma once

#include <WindowBackend.h>

#include <windows.h>

namespace platform::win32 {

KeyLocks ReadKeyboardLocks() noexcept;
void AddKeyboardLocksListener(KeyLocksListener& listener);
void RemoveKeyboardLocksListener(KeyLocksListener& listener) noexcept;
// Tells the listeners when msg, taken from the queue, is a key message.
void NoteMessageTaken(const MSG& msg);

}  // namespace platform::win32
