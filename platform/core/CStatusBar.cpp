/*
 * Gives a frame's status bar its panes and keeps the lock-key panes in step with the keyboard. The
 * panes live in the native host, looked up from m_hWnd on use, so without a window the queries
 * give zero or empty and the setters fail. Create comes first, then SetIndicators, which lays out
 * the panes and decides whether the bar listens to the backend. A lock notice ends in
 * OnUpdateCmdUI, which asks the command route for the state.
 */
#include "CStatusBar.h"

#include "CFrameWnd.h"
#include "NativeWindow.h"
#include "Resources.h"
#include "WindowBackend.h"

#include <vector>

constinit const CRuntimeClass CStatusBar::s_runtimeClass{"CStatusBar", &CControlBar::s_runtimeClass, nullptr};
constinit const MessageMap CStatusBar::s_messageMap{&CControlBar::s_messageMap, {}};

namespace {

// Null when the handle's native window is not a status bar, so callers test the result.
platform::StatusBarHost* HostOf(HWND hWnd) noexcept { return dynamic_cast<platform::StatusBarHost*>(platform::FromHandle(hWnd)); }

bool IsLockPane(UINT nID) noexcept {
    return nID == ID_INDICATOR_CAPS || nID == ID_INDICATOR_NUM || nID == ID_INDICATOR_SCRL;
}

}  // namespace

CStatusBar::~CStatusBar() { StopWatchingLocks(); }

void CStatusBar::StopWatchingLocks() noexcept {
    // A backend no longer installed has gone, or is going, with its listeners.
    if (m_pLockSource != nullptr && m_pLockSource == platform::GetBackend())
        m_pLockSource->RemoveKeyLocksListener(*this);
    // Cleared in both cases, so a second call does nothing and SetIndicators can register anew.
    m_pLockSource = nullptr;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, [&](platform::WindowBackend& backend, platform::FrameWindowHost& frame) {
        return backend.CreateStatusBar(this, frame, nID, dwStyle);
    });
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    platform::StatusBarHost* pHost = HostOf(m_hWnd);
    if (pHost == nullptr || nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr)) return FALSE;
    std::vector<UINT> ids(lpIDArray, lpIDArray + nIDCount);
    // The strings are checked before the host is touched, so an id without one leaves the old
    // panes as they were.
    for (UINT nID : ids) {
        if (nID != ID_SEPARATOR && AfxLoadString(nID).empty()) return FALSE;
    }
    pHost->SetPanes(ids);
    bool bLockPanes = false;
    for (int i = 0; i < nIDCount; ++i) {
        const UINT nID = ids[static_cast<std::size_t>(i)];
        // With a separator, CAPS and NUM, pane 0 gets no text here, and panes 1 and 2 only set the
        // flag; OnUpdateCmdUI fills them in below.
        if (IsLockPane(nID)) bLockPanes = true;
        else if (nID != ID_SEPARATOR) pHost->SetPaneText(i, AfxLoadString(nID));
    }
    // Listening makes the window system look at every event; only a bar
    // that shows locks asks for it.
    platform::WindowBackend* pBackend = platform::GetBackend();
    // After this m_pLockSource is null or the current backend, so the next test does not register
    // the bar twice when SetIndicators runs again.
    if (!bLockPanes || m_pLockSource != pBackend) StopWatchingLocks();
    if (bLockPanes && pBackend != nullptr && m_pLockSource == nullptr) {
        pBackend->AddKeyLocksListener(*this);
        m_pLockSource = pBackend;
    }
    OnUpdateCmdUI(m_pDockSite);
    return TRUE;
}

void CStatusBar::OnKeyLocksMayHaveChanged() {
    if (m_pLockSource != nullptr) OnUpdateCmdUI(m_pDockSite);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    platform::StatusBarHost* pHost = HostOf(m_hWnd);
    if (pHost == nullptr) return;
    // The route says whether a lock is on (the frame's indicator handler);
    // a lock pane with nobody to ask is off. Other panes keep their texts.
    for (int i = 0; i < pHost->PaneCount(); ++i) {
        const UINT nID = pHost->PaneID(i);
        if (!IsLockPane(nID)) continue;
        // A fresh object per pane, so one lock's answer does not carry over to the next.
        CCmdUI cmdUI(nID);
        if (pTarget != nullptr) AfxUpdateCommandUI(*pTarget, cmdUI);
        // Most signs (any key) change nothing: a pane is touched only when
        // its state did.
        const std::string_view text = cmdUI.m_bEnabled ? AfxLoadString(nID) : std::string_view();
        if (pHost->PaneText(i) != text) pHost->SetPaneText(i, text);
        pHost->SetIndicatorState(i, cmdUI.m_bEnabled);
    }
}

int CStatusBar::GetCount() const noexcept {
    const platform::StatusBarHost* pHost = HostOf(m_hWnd);
    return pHost ? pHost->PaneCount() : 0;
}

UINT CStatusBar::GetItemID(int nIndex) const noexcept {
    const platform::StatusBarHost* pHost = HostOf(m_hWnd);
    return pHost ? pHost->PaneID(nIndex) : 0;
}

int CStatusBar::CommandToIndex(UINT nID) const noexcept {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemID(i) == nID) return i;
    }
    return -1;
}

// Text put in a lock pane lasts until the next OnUpdateCmdUI, which puts back the lock's string or
// a blank; other panes are skipped there and keep it.
BOOL CStatusBar::SetPaneText(int nIndex, const char* lpszNewText) {
    platform::StatusBarHost* pHost = HostOf(m_hWnd);
    if (pHost == nullptr || nIndex < 0 || nIndex >= pHost->PaneCount()) return FALSE;
    pHost->SetPaneText(nIndex, lpszNewText ? lpszNewText : "");
    return TRUE;
}

std::string CStatusBar::GetPaneText(int nIndex) const {
    const platform::StatusBarHost* pHost = HostOf(m_hWnd);
    return pHost ? pHost->PaneText(nIndex) : std::string();
}
