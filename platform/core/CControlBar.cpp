/*
 * Ties a control bar to the frame it is created in. CreateBar first asks DockSiteHost whether the
 * parent can take the bar, then Attach records the native window and joins the frame's list; the
 * destructor leaves that list again.
 */
#include "CControlBar.h"

#include "AfxRes.h"
#include "CFrameWnd.h"
#include "NativeWindow.h"
#include "WindowBackend.h"

constinit const CRuntimeClass CControlBar::s_runtimeClass{"CControlBar", &CWnd::s_runtimeClass, nullptr};
constinit const MessageMap CControlBar::s_messageMap{&CWnd::s_messageMap, {}};

CControlBar::~CControlBar() {
    if (m_pDockSite != nullptr) m_pDockSite->RemoveControlBar(this);
}

platform::FrameWindowHost* CControlBar::DockSiteHost(CWnd* pParentWnd) const noexcept {
    auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    // A bar that already has a window is refused here, which makes CreateBar return FALSE.
    if (m_hWnd != nullptr || pFrame == nullptr || platform::GetBackend() == nullptr) return nullptr;
    return dynamic_cast<platform::FrameWindowHost*>(platform::FromHandle(pFrame->GetSafeHwnd()));
}

platform::WindowBackend* CControlBar::Backend() noexcept { return platform::GetBackend(); }

void CControlBar::Attach(platform::NativeWindow* pWindow, CWnd* pParentWnd, DWORD dwStyle, UINT nID) noexcept {
    // The reference cast would throw inside a noexcept function, so DockSiteHost must have
    // accepted the parent first.
    auto& frame = dynamic_cast<CFrameWnd&>(*pParentWnd);
    m_hWnd = pWindow->Handle();
    m_pDockSite = &frame;
    m_dwStyle = dwStyle;
    m_nID = nID;
    frame.AddControlBar(this);
}

void CControlBar::EnableDocking(DWORD dwDockStyle) noexcept { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

bool CControlBar::IsVisible() const noexcept { const platform::NativeWindow* pWindow = platform::FromHandle(m_hWnd);
    return pWindow != nullptr && pWindow->IsVisible(); }

void CControlBar::OnUpdateCmdUI(CFrameWnd*) {}
