// Control bars: the toolbar and status bar that a frame arranges around its view.
#pragma once

#include "CWnd.h"

class CFrameWnd;

namespace platform {
class FrameWindowHost;
class NativeWindow;
class WindowBackend;
}  // namespace platform

class CControlBar : public CWnd {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    ~CControlBar() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    // The sides this bar may dock on (CBRS_ALIGN_* bits, CBRS_ALIGN_ANY for
    // all); 0 keeps it where it is.
    void EnableDocking(DWORD dwDockStyle) noexcept;
    DWORD GetBarStyle() const noexcept { return m_dwStyle; }
    DWORD GetDockStyle() const noexcept { return m_dwDockStyle; }
    UINT GetDlgCtrlID() const noexcept { return m_nID; }
    // The frame the bar was created in; null before creation and once that
    // frame is gone.
    CFrameWnd* GetDockingFrame() const noexcept { return m_pDockSite; }
    // Shown in its frame (also while the frame itself is not yet shown).
    bool IsVisible() const noexcept;

    // Brings the bar's items up to date from pTarget's command routes.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget);

protected:
    CControlBar() noexcept = default;

    // What every bar's creation shares. pParentWnd must be a frame with a
    // native window, and the bar must have none yet; make then makes the
    // native window (null when it cannot) with the backend for the frame's.
    // The bar then joins the frame's bars.
    template <class TMake>
    BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, TMake make) {
        platform::FrameWindowHost* pHost = DockSiteHost(pParentWnd);
        platform::NativeWindow* pWindow = pHost != nullptr ? make(*Backend(), *pHost) : nullptr;
        if (pWindow == nullptr) return FALSE;
        Attach(pWindow, pParentWnd, dwStyle, nID);
        return TRUE;
    }

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nID = 0;
    CFrameWnd* m_pDockSite = nullptr;

private:
    friend class CFrameWnd;
    platform::FrameWindowHost* DockSiteHost(CWnd* pParentWnd) const noexcept;
    static platform::WindowBackend* Backend() noexcept;
    void Attach(platform::NativeWindow* pWindow, CWnd* pFrame, DWORD dwStyle, UINT nID) noexcept;
};
