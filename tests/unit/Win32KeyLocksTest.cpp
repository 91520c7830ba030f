// The lock keys on the Win32 backend: the states are the keyboard's toggle
// states, and a listener hears once of every key message the backend's
// message loop takes, until it is removed.
#include <Win32Backend.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

class CountingListener : public platform::KeyLocksListener {
public:
    void OnKeyLocksMayHaveChanged() override { ++m_nTold; }
    int m_nTold = 0;
};

// Removes a listener (itself, or another) when told, as a status bar
// destroyed by the key it hears of would.
class RemovingListener final : public CountingListener {
public:
    // A null pRemoved means the listener removes itself. Neither the backend nor the other
    // listener is owned, so both must still exist when the sign comes.
    RemovingListener(platform::WindowBackend& backend, platform::KeyLocksListener* pRemoved)
        : m_backend(backend), m_pRemoved(pRemoved) {}
    void OnKeyLocksMayHaveChanged() override {
        // Counted before the removal, so the sign that makes a listener leave is itself on record.
        CountingListener::OnKeyLocksMayHaveChanged();
        m_backend.RemoveKeyLocksListener(m_pRemoved != nullptr ? *m_pRemoved : *this);
    }

private:
    platform::WindowBackend& m_backend;
    platform::KeyLocksListener* m_pRemoved;
};

class Win32KeyLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A message-only window of the system's own STATIC class: it needs no class registration
        // and is never shown, yet messages posted to it go through the thread's queue like any
        // other window's.
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    void TearDown() override { ::DestroyWindow(m_hWnd); }

    platform::win32::Win32Backend m_backend;
    HWND m_hWnd = nullptr;
};

TEST_F(Win32KeyLocksTest, TheStatesAreTheKeyboardsToggles) {
    const platform::KeyLocks locks = m_backend.ReadKeyLocks();
    // The low bit of GetKeyState is the toggle and the high bit says whether the key is down,
    // hence the mask. The state follows the messages the thread has taken, and none is taken
    // between the backend's reading and these.
    EXPECT_EQ(locks.bCaps, (::GetKeyState(VK_CAPITAL) & 1) != 0);
    EXPECT_EQ(locks.bNum, (::GetKeyState(VK_NUMLOCK) & 1) != 0);
    EXPECT_EQ(locks.bScroll, (::GetKeyState(VK_SCROLL) & 1) != 0);
}

TEST_F(Win32KeyLocksTest, AListenerHearsOfKeysAndActivationsUntilRemoved) {
    struct Row {
        const char* name;
        void (*sign)(HWND);
        bool bSign;
    };
    const Row rows[] = {
        {"a key pressed", [](HWND h) { ::PostMessageW(h, WM_KEYDOWN, VK_CAPITAL, 0); }, true},
        {"a key released", [](HWND h) { ::PostMessageW(h, WM_KEYUP, VK_CAPITAL, 0); }, true},
        {"a system key", [](HWND h) { ::PostMessageW(h, WM_SYSKEYDOWN, VK_MENU, 0); }, true},
        {"a system key released", [](HWND h) { ::PostMessageW(h, WM_SYSKEYUP, VK_MENU, 0); }, true},
        {"a character: no sign", [](HWND h) { ::PostMessageW(h, WM_CHAR, 'a', 0); }, false},
        {"a mouse move: no sign", [](HWND h) { ::PostMessageW(h, WM_MOUSEMOVE, 0, 0); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingListener listener;
        m_backend.AddKeyLocksListener(listener);
        // Posting only queues the message; the listener can hear of it no earlier than PumpEvents.
        // Each row starts with a new listener, so its count is 0 or 1 from this one message.
        row.sign(m_hWnd);
        m_backend.PumpEvents();
        EXPECT_EQ(listener.m_nTold, row.bSign ? 1 : 0);
        const int nTold = listener.m_nTold;
        // The listener is a local of the loop while the backend lasts for the whole test, so it
        // has to be taken off before the iteration ends.
        m_backend.RemoveKeyLocksListener(listener);
        row.sign(m_hWnd);
        m_backend.PumpEvents();
        EXPECT_EQ(listener.m_nTold, nTold) << "nothing once removed";
    }
}

TEST_F(Win32KeyLocksTest, AListenerThatRemovesListenersWhenToldSkipsNoOther) {
    struct Row {
        const char* name;
        bool bRemovesItself;
    };
    // The remover sits in the middle because that is where a walk over the live list would go
    // wrong. With before, remover, after at 0, 1, 2, erasing either of the first two moves after
    // down to 1, and a walk going on to 2 would miss it.
    for (const Row& row : {Row{"removes itself", true}, Row{"removes the one before it", false}}) {
        SCOPED_TRACE(row.name);
        CountingListener before;
        RemovingListener remover(m_backend, row.bRemovesItself ? nullptr : &before);
        CountingListener after;
        m_backend.AddKeyLocksListener(before);
        m_backend.AddKeyLocksListener(remover);
        m_backend.AddKeyLocksListener(after);
        ::PostMessageW(m_hWnd, WM_KEYDOWN, VK_NUMLOCK, 0);
        m_backend.PumpEvents();
        EXPECT_EQ(before.m_nTold, 1);
        EXPECT_EQ(remover.m_nTold, 1);
        EXPECT_EQ(after.m_nTold, 1);
        // One of these has already gone during the pump: the remover in the first row, before in
        // the second. Removing a listener that is no longer listed must therefore do no harm.
        m_backend.RemoveKeyLocksListener(before);
        m_backend.RemoveKeyLocksListener(remover);
        m_backend.RemoveKeyLocksListener(after);
    }
}

}  // namespace
