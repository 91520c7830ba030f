// Internal: a view's native window, a system window of its own class with
// its own device context (CS_OWNDC), on which the view sets its pixel
// format and makes its OpenGL context. The messages the framework handles
// go to the view as the system sends them; the rest get the system's
// default.
#pragma once

#include "Win32Window.h"

#include <NativeWindow.h>

#include <windows.h>

namespace platform::win32 {

class ViewWindow final : public SystemWindow<NativeWindow> {
public:
    // A child of hParent, or top level (cx × cy client pixels when given)
    // without one; the window class and the title are lpszClassName. Null
    // when the system makes no window.
    static ViewWindow* Create(CWnd* pWnd, HWND hParent, const char* lpszClassName, int cx, int cy);

private:
    explicit ViewWindow(CWnd* pWnd) noexcept : SystemWindow(pWnd) {}
    ~ViewWindow() override = default;

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    // WM_SIZE to the view when the client size or the resolution changed
    // since the last one it got; true while the window is still there.
    bool SendSizeIfChanged() noexcept;

    // Until the framework has its handle (it then sends WM_CREATE itself),
    // the system's messages of the creation stay with the system.
    bool m_bCreated = false;
    int m_nLastWidth = -1;
    int m_nLastHeight = -1;
    UINT m_nLastDpi = 0;
};

}  // namespace platform::win32
