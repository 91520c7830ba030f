// Drawing-surface services: pixel formats, rendering contexts and buffer
// swaps on a window's client-area device context. Results follow the
// conventions of the window system: 0 or null on failure, 1 on success.
// Where the window system has these calls (Windows), they are its own,
// declared by its headers (AfxTypes.h); elsewhere the framework's stand-ins
// (WinGL.cpp) are declared here.
#pragma once

#include "AfxTypes.h"

#if !defined(_WIN32)
// Index (from 1) of the closest format the surface offers, 0 on failure.
int ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept;
// Sets the surface's format once; setting a different one later fails.
BOOL SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept;
// Presents the back buffer.
BOOL SwapBuffers(HDC hDC) noexcept;

// A compatibility-profile context for the surface's format (legacy calls,
// display lists and selection mode work); null on failure.
HGLRC wglCreateContext(HDC hDC) noexcept;
// Makes the context current on this thread for hDC; a null context leaves
// none current.
BOOL wglMakeCurrent(HDC hDC, HGLRC hGLRC) noexcept;
// Deletes the context with its display lists, also while current.
BOOL wglDeleteContext(HGLRC hGLRC) noexcept;
#endif
