// The framework's stand-ins for the window system's calls of WinUser.h,
// where it has none of its own: the handle's native window (NativeWindow.h)
// or the installed system calls (SystemCalls.h) carry them out. Where the
// window system has them, the build leaves this file out.
#include "WinUser.h"

#include "NativeWindow.h"
#include "SystemCalls.h"

// Without installed system calls this gives null, the same answer as when no window held the
// capture before.
HWND SetCapture(HWND hWnd) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->SetCapture(hWnd) : nullptr;
}

BOOL ReleaseCapture() noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->ReleaseCapture() : FALSE;
}

HWND GetCapture() noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->GetCapture() : nullptr;
}

// On Windows a null window asks for the whole screen's device context; here it gives null without
// reaching the system calls.
HDC GetDC(HWND hWnd) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls && hWnd ? pCalls->GetDC(hWnd) : nullptr;
}

// Only the device context is checked here, and hWnd is passed on as it is. A null hDC, such as a
// failed GetDC gives, returns 0, so nothing is released.
int ReleaseDC(HWND hWnd, HDC hDC) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls && hDC ? pCalls->ReleaseDC(hWnd, hDC) : 0;
}

// A null result means no paint was begun through the system calls.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls && hWnd && lpPaint ? pCalls->BeginPaint(hWnd, lpPaint) : nullptr;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls && hWnd && lpPaint ? pCalls->EndPaint(hWnd, lpPaint) : FALSE;
}

// The rectangle is ignored, so a request for part of the window becomes the same RequestPaint as
// one for all of it.
BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL bErase) noexcept {
    platform::NativeWindow* pWindow = platform::FromHandle(hWnd);
    if (pWindow == nullptr) return FALSE;
    pWindow->RequestPaint(bErase != FALSE);
    return TRUE;
}

// FALSE has two causes here: the handle has no native window, or PaintNow returned false.
BOOL UpdateWindow(HWND hWnd) noexcept {
    platform::NativeWindow* pWindow = platform::FromHandle(hWnd);
    if (pWindow == nullptr) return FALSE;
    return pWindow->PaintNow() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) noexcept {
    platform::NativeWindow* pWindow = platform::FromHandle(hWnd);
    if (pWindow == nullptr) return FALSE;
    // SW_HIDE hides and every other command shows; nothing else of the command reaches the native
    // window.
    pWindow->SetVisible(nCmdShow != SW_HIDE);
    return TRUE;
}

// The origin is 0, 0, so right and bottom are also the width and height: an 800 by 600 client area
// gives {0, 0, 800, 600}. On failure *lpRect is left untouched.
BOOL GetClientRect(HWND hWnd, RECT* lpRect) noexcept {
    const platform::NativeWindow* pWindow = platform::FromHandle(hWnd);
    if (pWindow == nullptr || lpRect == nullptr) return FALSE;
    int cx = 0;
    int cy = 0;
    pWindow->ClientSize(cx, cy);
    *lpRect = RECT{0, 0, cx, cy};
    return TRUE;
}

UINT GetDpiForWindow(HWND hWnd) noexcept {
    const platform::NativeWindow* pWindow = platform::FromHandle(hWnd);
    return pWindow ? pWindow->Dpi() : 0;
}
