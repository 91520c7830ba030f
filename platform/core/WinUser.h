// Window services on window handles. Where the window system has these
// calls (Windows), they are its own, declared by its headers (AfxTypes.h);
// elsewhere the framework's stand-ins (WinUser.cpp) are declared here.
#pragma once

#include "AfxTypes.h"

class CWnd;

#if !defined(_WIN32)
// Mouse messages go to hWnd, in its client coordinates, also from outside
// it, until ReleaseCapture. Gives the previous holder.
HWND SetCapture(HWND hWnd) noexcept;
BOOL ReleaseCapture() noexcept;
HWND GetCapture() noexcept;

// The client-area device context of hWnd's drawing surface, until
// ReleaseDC; null when it has none or the window system refuses.
HDC GetDC(HWND hWnd) noexcept;
int ReleaseDC(HWND hWnd, HDC hDC) noexcept;
// The device context for painting hWnd, from its paint message's handler;
// EndPaint ends the paint.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept;
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept;

// With a null rectangle the whole client area is repainted later. Requests
// coalesce: any number of them before the next frame cost one paint.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) noexcept;
// Paints now if a repaint is pending. A top-level window just shown is
// first waited for until the window system has put it on screen (at most a
// second), so it is painted when this returns.
BOOL UpdateWindow(HWND hWnd) noexcept;
BOOL ShowWindow(HWND hWnd, int nCmdShow) noexcept;
BOOL GetClientRect(HWND hWnd, RECT* lpRect) noexcept;
// Dots per inch of the window's device pixels, USER_DEFAULT_SCREEN_DPI
// times the device pixel ratio of the output it is on; 0 for no window.
// When the ratio changes the window gets a new WM_SIZE, in device pixels,
// and is repainted.
inline constexpr UINT USER_DEFAULT_SCREEN_DPI = 96;
UINT GetDpiForWindow(HWND hWnd) noexcept;
#endif

// The window object of a handle; null when the handle has none.
