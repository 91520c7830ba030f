// The lock keys on the Win32 backend: the states are the keyboard's toggle
// states, and a listener hears of every key message a message loop takes
// and every activation of the application's windows, until it is removed.
#include <Win32Backend.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

class CountingListener final : public platform::KeyLocksListener {
public:
    void OnKeyLocksMayHaveChanged() override { ++m_nTold; }
    int m_nTold = 0;
};

class Win32KeyLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    void TearDown() override { ::DestroyWindow(m_hWnd); }

    platform::win32::Win32Backend m_backend;
    HWND m_hWnd = nullptr;
};

TEST_F(Win32KeyLocksTest, TheStatesAreTheKeyboardsToggles) {
    const platform::KeyLocks locks = m_backend.ReadKeyLocks();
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
        {"the application activated", [](HWND h) { ::SendMessageW(h, WM_ACTIVATEAPP, TRUE, 0); }, true},
        {"a window activated", [](HWND h) { ::SendMessageW(h, WM_ACTIVATE, WA_ACTIVE, 0); }, true},
        {"deactivated: no sign", [](HWND h) { ::SendMessageW(h, WM_ACTIVATE, WA_INACTIVE, 0); }, false},
        {"a mouse move: no sign", [](HWND h) { ::PostMessageW(h, WM_MOUSEMOVE, 0, 0); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CountingListener listener;
        m_backend.AddKeyLocksListener(listener);
        row.sign(m_hWnd);
        m_backend.PumpEvents();
        // A sign may come more than once (the default activation sends
        // more); the listener compares the states itself.
        if (row.bSign) {
            EXPECT_GE(listener.m_nTold, 1);
        } else {
            EXPECT_EQ(listener.m_nTold, 0);
        }
        const int nTold = listener.m_nTold;
        m_backend.RemoveKeyLocksListener(listener);
        row.sign(m_hWnd);
        m_backend.PumpEvents();
        EXPECT_EQ(listener.m_nTold, nTold) << "nothing once removed";
    }
}

}  // namespace
