/*
 * Acquires device contexts for a window's client area or paint pass; a null window or handle
 * leaves m_hDC null, and only CClientDC gives its context back.
 */
#include "CDC.h"

#include "CWnd.h"
#include "EventLog.h"
#include "NativeWindow.h"

CClientDC::CClientDC(CWnd* pWnd) noexcept {
    if (HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr) m_hDC = hWnd->AcquireDC();
}

CClientDC::~CClientDC() {
    if (m_hDC == nullptr) return;
    platform::LogEvent(platform::testing::Event::ReleaseDC);
    platform::ReleaseDC(m_hDC);
}

CPaintDC::CPaintDC(CWnd* pWnd) noexcept {
    if (HWND hWnd = pWnd ? pWnd->GetSafeHwnd() : nullptr) m_hDC = hWnd->PaintDC();
}
