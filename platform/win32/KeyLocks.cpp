#include "KeyLocks.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace platform::win32 {

namespace {

struct Watch {
    std::vector<KeyLocksListener*> listeners;
    HHOOK hMessages = nullptr;
    HHOOK hSent = nullptr;
};

Watch& TheWatch() {
    static Watch s_watch;
    return s_watch;
}

void TellListeners() {
    // A listener may remove itself, or another, while it is told.
    const std::vector<KeyLocksListener*> listeners = TheWatch().listeners;
    for (KeyLocksListener* pListener : listeners) {
        const std::vector<KeyLocksListener*>& now = TheWatch().listeners;
        if (std::find(now.begin(), now.end(), pListener) != now.end()) pListener->OnKeyLocksMayHaveChanged();
    }
}

bool IsKeyMessage(UINT nMessage) noexcept {
    return nMessage == WM_KEYDOWN || nMessage == WM_KEYUP || nMessage == WM_SYSKEYDOWN || nMessage == WM_SYSKEYUP;
}

LRESULT CALLBACK OnMessageTaken(int nCode, WPARAM wParam, LPARAM lParam) {
    // Told once per message taken from the queue, not for a look at it.
    if (nCode == HC_ACTION && wParam == PM_REMOVE && IsKeyMessage(reinterpret_cast<const MSG*>(lParam)->message))
        TellListeners();
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

LRESULT CALLBACK OnMessageSent(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION) {
        const UINT nMessage = reinterpret_cast<const CWPSTRUCT*>(lParam)->message;
        const WPARAM wActive = reinterpret_cast<const CWPSTRUCT*>(lParam)->wParam;
        if ((nMessage == WM_ACTIVATEAPP && wActive != FALSE) ||
            (nMessage == WM_ACTIVATE && LOWORD(wActive) != WA_INACTIVE))
            TellListeners();
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

KeyLocks ReadKeyboardLocks() noexcept {
    KeyLocks locks;
    locks.bCaps = (::GetKeyState(VK_CAPITAL) & 1) != 0;
    locks.bNum = (::GetKeyState(VK_NUMLOCK) & 1) != 0;
    locks.bScroll = (::GetKeyState(VK_SCROLL) & 1) != 0;
    return locks;
}

void AddKeyboardLocksListener(KeyLocksListener& listener) {
    Watch& watch = TheWatch();
    watch.listeners.push_back(&listener);
    const DWORD dwThread = ::GetCurrentThreadId();
    if (watch.hMessages == nullptr)
        watch.hMessages = ::SetWindowsHookExW(WH_GETMESSAGE, &OnMessageTaken, nullptr, dwThread);
    if (watch.hSent == nullptr) watch.hSent = ::SetWindowsHookExW(WH_CALLWNDPROC, &OnMessageSent, nullptr, dwThread);
}

void RemoveKeyboardLocksListener(KeyLocksListener& listener) noexcept {
    Watch& watch = TheWatch();
    std::erase(watch.listeners, &listener);
    if (!watch.listeners.empty()) return;
    if (watch.hMessages != nullptr) ::UnhookWindowsHookEx(watch.hMessages);
    if (watch.hSent != nullptr) ::UnhookWindowsHookEx(watch.hSent);
    watch.hMessages = nullptr;
    watch.hSent = nullptr;
}

}  // namespace platform::win32
