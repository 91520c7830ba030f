#include "KeyLocks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform::win32 {

namespace {

std::vector<KeyLocksListener*>& Listeners() {
    static std::vector<KeyLocksListener*> s_listeners;
    return s_listeners;
}

bool IsKeyMessage(UINT nMessage) noexcept {
    return nMessage == WM_KEYDOWN || nMessage == WM_KEYUP || nMessage == WM_SYSKEYDOWN || nMessage == WM_SYSKEYUP;
}

}  // namespace

KeyLocks ReadKeyboardLocks() noexcept {
    // The thread's key states in one call, not a GetKeyState for each:
    // under wine each is a round trip to the wineserver, and the status
    // bar asks for each of its three panes.
    BYTE states[256] = {};
    KeyLocks locks;
    if (!::GetKeyboardState(states)) return locks;
    locks.bCaps = (states[VK_CAPITAL] & 1) != 0;
    locks.bNum = (states[VK_NUMLOCK] & 1) != 0;
    locks.bScroll = (states[VK_SCROLL] & 1) != 0;
    return locks;
}

void AddKeyboardLocksListener(KeyLocksListener& listener) { Listeners().push_back(&listener); }

void RemoveKeyboardLocksListener(KeyLocksListener& listener) noexcept { std::erase(Listeners(), &listener); }

void NoteMessageTaken(const MSG& msg) {
    if (!IsKeyMessage(msg.message)) return;
    // By index, with nothing copied, as this runs on every key message: a
    // listener may add or remove listeners when told, and one that removed
    // itself (or one before it) leaves its place to the next.
    std::vector<KeyLocksListener*>& listeners = Listeners();
    for (std::size_t i = 0; i < listeners.size();) {
        KeyLocksListener* pListener = listeners[i];
        pListener->OnKeyLocksMayHaveChanged();
        if (i < listeners.size() && listeners[i] == pListener) ++i;
    }
}

}  // namespace platform::win32
