// Device-context objects. A CDC names a device context without owning it;
// CClientDC holds the client-area device context of one window from its
// construction until it is deleted, then gives it back.
#pragma once

#include "AfxTypes.h"

class CWnd;

class CDC {
public:
    explicit CDC(HDC hDC = nullptr) noexcept : m_hDC(hDC) {}
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const noexcept { return m_hDC; }

    HDC m_hDC;
};

class CClientDC : public CDC {
public:
    // Obtains the client-area device context of pWnd's window; m_hDC stays
    // null when the window has no drawing surface.
    explicit CClientDC(CWnd* pWnd) noexcept;
    ~CClientDC() override;

private:
    HWND m_hWnd = nullptr;
};

// The device context a paint message hands to OnDraw, for the paint
// message's handler only.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd) noexcept;
    ~CPaintDC() override;

    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd = nullptr;
};
