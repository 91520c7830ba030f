// Making a window-system call fail as the window system would, for tests of
// what the views do then. The test entry point (PlatformTestMain.cpp)
// installs, over the backend's own system calls, calls that pass every
// call on to them except those a test has asked to fail; the product has
// no switch for it.
#pragma once

#include <SystemCalls.h>

namespace platform::testing {

enum class Fault {
    GetDC,
    ChoosePixelFormat,
    SetPixelFormat,
    CreateContext,
    MakeCurrent,  // with a context; making none current never fails
    kCount
};

// The next nTimes calls of that step fail.
void FailNext(Fault fault, int nTimes = 1) noexcept;
void ClearFaults() noexcept;

}  // namespace platform::testing

namespace testsupport {

// Installed for its lifetime over the calls installed before it.
class FaultingSystemCalls final : public platform::SystemCalls {
public:
    FaultingSystemCalls() noexcept;
    ~FaultingSystemCalls();
    FaultingSystemCalls(const FaultingSystemCalls&) = delete;
    FaultingSystemCalls& operator=(const FaultingSystemCalls&) = delete;

    HWND SetCapture(HWND hWnd) noexcept override { return m_pReal->SetCapture(hWnd); }
    BOOL ReleaseCapture() noexcept override { return m_pReal->ReleaseCapture(); }
    HWND GetCapture() noexcept override { return m_pReal->GetCapture(); }
    HDC GetDC(HWND hWnd) noexcept override;
    int ReleaseDC(HWND hWnd, HDC hDC) noexcept override { return m_pReal->ReleaseDC(hWnd, hDC); }
    HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) noexcept override { return m_pReal->BeginPaint(hWnd, lpPaint); }
    BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) noexcept override { return m_pReal->EndPaint(hWnd, lpPaint); }
    int ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept override;
    BOOL SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept override;
    BOOL SwapBuffers(HDC hDC) noexcept override { return m_pReal->SwapBuffers(hDC); }
    HGLRC CreateContext(HDC hDC) noexcept override;
    BOOL MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept override;
    BOOL DeleteContext(HGLRC hGLRC) noexcept override { return m_pReal->DeleteContext(hGLRC); }

private:
    platform::SystemCalls* m_pReal;
};

}  // namespace testsupport
