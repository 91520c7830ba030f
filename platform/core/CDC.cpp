#include "CDC.h"

#include "CWnd.h"
#include "WindowHost.h"

namespace {

platform::ViewWindow* SurfaceOf(CWnd* pWnd) noexcept {
    return pWnd ? dynamic_cast<platform::ViewWindow*>(pWnd->GetSafeHwnd()) : nullptr;
}

}  // namespace

CClientDC::CClientDC(CWnd* pWnd) noexcept {
    if (platform::ViewWindow* pSurface = SurfaceOf(pWnd)) m_hDC = pSurface->AcquireDC();
}

CClientDC::~CClientDC() {
    if (m_hDC == nullptr) return;
    platform::LogEvent(platform::testing::Event::ReleaseDC);
    platform::ReleaseDC(m_hDC);
}

CPaintDC::CPaintDC(CWnd* pWnd) noexcept {
    if (platform::ViewWindow* pSurface = SurfaceOf(pWnd)) m_hDC = pSurface->PaintDC();
}
