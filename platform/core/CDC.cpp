/*
 * Pairs GetDC with ReleaseDC and BeginPaint with EndPaint over an object's lifetime; without a
 * window nothing is obtained and nothing is given back.
 */
#include "CDC.h"

#include "CWnd.h"
#include "WinUser.h"

CClientDC::CClientDC(CWnd* pWnd) noexcept : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
    if (m_hWnd != nullptr) m_hDC = ::GetDC(m_hWnd);
}

CClientDC::~CClientDC() {
    if (m_hDC != nullptr) ::ReleaseDC(m_hWnd, m_hDC);
}

CPaintDC::CPaintDC(CWnd* pWnd) noexcept : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
    if (m_hWnd != nullptr) m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    if (m_hWnd != nullptr) ::EndPaint(m_hWnd, &m_ps);
}
