// Control bars: the toolbar and status bar that a frame arranges around its view.
#pragma once

#include "CWnd.h"

class CFrameWnd;

class CControlBar : public CWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // The sides this bar may dock on (CBRS_ALIGN_* bits, CBRS_ALIGN_ANY for
    // all); 0 keeps it where it is.
    void EnableDocking(DWORD dwDockStyle) noexcept;
    DWORD GetBarStyle() const noexcept { return m_dwStyle; }
    DWORD GetDockStyle() const noexcept { return m_dwDockStyle; }
    UINT GetDlgCtrlID() const noexcept { return m_nID; }
    // The frame the bar was created in; null before creation.
    CFrameWnd* GetDockingFrame() const noexcept { return m_pDockSite; }
    // Shown in its frame (also while the frame itself is not yet shown).
    bool IsVisible() const noexcept;

    // Brings the bar's items up to date from pTarget's command routes.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget);

protected:
    CControlBar() noexcept = default;
    // Records what every bar shares once its native window exists.
    void SetBarWindow(HWND hWnd, CFrameWnd* pFrame, DWORD dwStyle, UINT nID) noexcept;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nID = 0;
    CFrameWnd* m_pDockSite = nullptr;
};
