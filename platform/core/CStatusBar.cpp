#include "CStatusBar.h"

#include "CFrameWnd.h"
#include "NativeWindow.h"
#include "Resources.h"
#include "WindowBackend.h"

#include <vector>

constinit const CRuntimeClass CStatusBar::s_runtimeClass{"CStatusBar", &CControlBar::s_runtimeClass, nullptr};
constinit const MessageMap CStatusBar::s_messageMap{&CControlBar::s_messageMap, {}};

namespace {

platform::StatusBarHost* HostOf(HWND hWnd) noexcept { return dynamic_cast<platform::StatusBarHost*>(hWnd); }

}  // namespace

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, [&](platform::WindowBackend& backend, platform::FrameWindowHost& frame) {
        return backend.CreateStatusBar(this, frame, nID, dwStyle);
    });
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    platform::StatusBarHost* pHost = HostOf(m_hWnd);
    if (pHost == nullptr || nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr)) return FALSE;
    std::vector<UINT> ids(lpIDArray, lpIDArray + nIDCount);
    for (UINT nID : ids) {
        if (nID != ID_SEPARATOR && AfxLoadString(nID).empty()) return FALSE;
    }
    pHost->SetPanes(ids);
    for (int i = 0; i < nIDCount; ++i) {
        const UINT nID = ids[static_cast<std::size_t>(i)];
        const bool bLock = nID == ID_INDICATOR_CAPS || nID == ID_INDICATOR_NUM || nID == ID_INDICATOR_SCRL;
        if (nID != ID_SEPARATOR && !bLock) pHost->SetPaneText(i, AfxLoadString(nID));
    }
    return TRUE;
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
