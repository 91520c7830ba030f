/*
 * Fills a frame's toolbar from a resource and enables or disables its buttons by asking the
 * command route. The items live in the native host found from m_hWnd: CreateEx makes it,
 * LoadToolBar gives it buttons, and OnUpdateCmdUI walks them in order. Until there is a window,
 * loading fails and the counts are 0.
 */
#include "CToolBar.h"

#include "CFrameWnd.h"
#include "NativeWindow.h"
#include "Resources.h"
#include "WindowBackend.h"

constinit const CRuntimeClass CToolBar::s_runtimeClass{"CToolBar", &CControlBar::s_runtimeClass, nullptr};
constinit const MessageMap CToolBar::s_messageMap{&CControlBar::s_messageMap, {}};

namespace {

platform::ToolBarHost* HostOf(HWND hWnd) noexcept { return dynamic_cast<platform::ToolBarHost*>(platform::FromHandle(hWnd)); }

}  // namespace

CToolBar::~CToolBar() = default;

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, [&](platform::WindowBackend& backend, platform::FrameWindowHost& frame) {
        return backend.CreateToolBar(this, frame, nID, dwCtrlStyle, dwStyle);
    });
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    platform::ToolBarHost* pHost = HostOf(m_hWnd);
    const ToolbarResource* pToolbar = AfxFindToolbar(nIDResource);
    platform::ToolbarLayout layout;
    // Tested left to right, so the resource is parsed only once it has been found, and SetButtons
    // sees only a layout that parsed.
    if (pHost == nullptr || pToolbar == nullptr || !platform::ParseToolbarResource(pToolbar->words, layout)) return FALSE;
    return pHost->SetButtons(layout.ids, nIDResource, layout.cx, layout.cy, (m_dwStyle & CBRS_TOOLTIPS) != 0,
                             (m_dwStyle & CBRS_FLYBY) != 0)
               ? TRUE
               : FALSE;
}

int CToolBar::GetCount() const noexcept {
    const platform::ToolBarHost* pHost = HostOf(m_hWnd);
    return pHost ? pHost->ItemCount() : 0;
}

UINT CToolBar::GetItemID(int nIndex) const noexcept {
    const platform::ToolBarHost* pHost = HostOf(m_hWnd);
    return pHost ? pHost->ItemID(nIndex) : 0;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    platform::ToolBarHost* pHost = HostOf(m_hWnd);
    if (pHost == nullptr || pTarget == nullptr) return;
    for (int i = 0; i < pHost->ItemCount(); ++i) {
        const UINT nID = pHost->ItemID(i);
        // A separator has no command to ask about but still takes a position: with items A, 0, B,
        // button B is item 2, the index EnableItem needs.
        if (nID == 0) continue;
        CCmdUI cmdUI(nID);
        AfxUpdateCommandUI(*pTarget, cmdUI);
        pHost->EnableItem(i, cmdUI.m_bEnabled);
    }
}
