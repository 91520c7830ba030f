// The window system's own calls that the application makes on handles
// (WinUser.h, WinGL.h). Where the window system has no such calls, the
// framework's stand-ins for them forward to the SystemCalls that the
// backend installs; where it has them (Windows), they are the system's and
// nothing is installed. Results follow the calls' own conventions.
#pragma once

#include "AfxTypes.h"

namespace platform {

class SystemCalls {
public:
    // Mouse capture: a record of the window that holds it, let go when
    // that window goes.
    virtual HWND SetCapture(HWND hWnd) noexcept = 0;
    virtual BOOL ReleaseCapture() noexcept = 0;
    virtual HWND GetCapture() noexcept = 0;

    // A window's client-area device context, counted (null without a
    // drawing surface, or when the window system refuses one), and its
    // release.
    virtual HDC GetDC(HWND hWnd) noexcept = 0;
    virtual int ReleaseDC(HWND hWnd, HDC hDC) noexcept = 0;
    // The device context of a paint, for the paint message's handler.
    virtual HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept = 0;
    virtual BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept = 0;

    // Pixel formats, rendering contexts and buffer swaps (WinGL.h).
    virtual int ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept = 0;
    virtual BOOL SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept = 0;
    virtual BOOL SwapBuffers(HDC hDC) noexcept = 0;
    virtual HGLRC CreateContext(HDC hDC) noexcept = 0;
    virtual BOOL MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept = 0;
    virtual BOOL DeleteContext(HGLRC hGLRC) noexcept = 0;

protected:
    ~SystemCalls() = default;
};

// The installed calls; null before start-up installs them (and always
// where the window system has calls of its own).
SystemCalls* GetSystemCalls() noexcept;
// Installs pCalls (not owned; null uninstalls them).
void SetSystemCalls(SystemCalls* pCalls) noexcept;

}  // namespace platform
