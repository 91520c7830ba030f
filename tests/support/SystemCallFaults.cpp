/*
 * Holds a count of pending failures for each `Fault` and makes the matching window-system calls
 * use it up. A step with a count left returns its own failure value (null, 0 or FALSE) without
 * reaching `m_pReal`; at zero it is passed on. The counts belong to the process, not to a
 * `FaultingSystemCalls` object, so unused ones stay until `ClearFaults`.
 */
#include "SystemCallFaults.h"

#include <array>
#include <cstddef>

namespace {

std::array<int, static_cast<std::size_t>(platform::testing::Fault::kCount)> g_faults{};

// Whether a test asked this step to fail now; counts the failure off.
bool ShouldFail(platform::testing::Fault fault) noexcept {
    int& n = g_faults[static_cast<std::size_t>(fault)];
    if (n == 0) return false;
    --n;
    return true;
}

}  // namespace

namespace platform::testing {

// Replaces the pending count rather than adding to it: 2 followed by 1 leaves one failure.
void FailNext(Fault fault, int nTimes) noexcept { g_faults[static_cast<std::size_t>(fault)] = nTimes; }
void ClearFaults() noexcept { g_faults.fill(0); }

}  // namespace platform::testing

namespace testsupport {

using platform::testing::Fault;

// The installed calls are read first; read after `SetSystemCalls`, they would be this object,
// forwarding to itself.
FaultingSystemCalls::FaultingSystemCalls() noexcept : m_pReal(platform::GetSystemCalls()) {
    platform::SetSystemCalls(this);
}

FaultingSystemCalls::~FaultingSystemCalls() {
    if (platform::GetSystemCalls() == this) platform::SetSystemCalls(m_pReal);
}

HDC FaultingSystemCalls::GetDC(HWND hWnd) noexcept { return ShouldFail(Fault::GetDC) ? nullptr : m_pReal->GetDC(hWnd); }

int FaultingSystemCalls::ChoosePixelFormat(HDC hDC, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    return ShouldFail(Fault::ChoosePixelFormat) ? 0 : m_pReal->ChoosePixelFormat(hDC, ppfd);
}

BOOL FaultingSystemCalls::SetPixelFormat(HDC hDC, int iPixelFormat, const PIXELFORMATDESCRIPTOR* ppfd) noexcept {
    return ShouldFail(Fault::SetPixelFormat) ? FALSE : m_pReal->SetPixelFormat(hDC, iPixelFormat, ppfd);
}

HGLRC FaultingSystemCalls::CreateContext(HDC hDC) noexcept {
    return ShouldFail(Fault::CreateContext) ? nullptr : m_pReal->CreateContext(hDC);
}

BOOL FaultingSystemCalls::MakeCurrent(HDC hDC, HGLRC hGLRC) noexcept {
    // Null is tested first, so releasing a context uses up no pending failure.
    if (hGLRC != nullptr && ShouldFail(Fault::MakeCurrent)) return FALSE;
    return m_pReal->MakeCurrent(hDC, hGLRC);
}

}  // namespace testsupport
