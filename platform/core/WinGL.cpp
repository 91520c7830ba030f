// The framework's stand-ins for the window system's drawing-surface calls
// (WinGL.h), where it has none of its own: the installed system calls
// (SystemCalls.h) carry them out. Where the window system has them, the
// build leaves this file out.
#include "WinGL.h"

#include "SystemCalls.h"

int ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->ChoosePixelFormat(hDC, ppfd) : 0;
}

BOOL SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->SetPixelFormat(hDC, iPixelFormat, ppfd) : FALSE;
}

BOOL SwapBuffers(HDC hDC) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->SwapBuffers(hDC) : FALSE;
}

HGLRC wglCreateContext(HDC hDC) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->CreateContext(hDC) : nullptr;
}

BOOL wglMakeCurrent(HDC hDC, HGLRC hGLRC) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->MakeCurrent(hDC, hGLRC) : FALSE;
}

BOOL wglDeleteContext(HGLRC hGLRC) noexcept {
    platform::SystemCalls* pCalls = platform::GetSystemCalls();
    return pCalls ? pCalls->DeleteContext(hGLRC) : FALSE;
}
