#include "CStatusBar.h"

#include "CFrameWnd.h"
#include "Resources.h"
#include "StatusBarWindow.h"

#include <QMainWindow>
#include <vector>

constinit const CRuntimeClass CStatusBar::s_runtimeClass{"CStatusBar", &CControlBar::s_runtimeClass, nullptr};
constinit const MessageMap CStatusBar::s_messageMap{&CControlBar::s_messageMap, {}};

namespace {

platform::StatusBarWindow* BarWindow(HWND hWnd) noexcept { return dynamic_cast<platform::StatusBarWindow*>(hWnd); }

}  // namespace

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (m_hWnd != nullptr || pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr) return FALSE;
    auto* pMainWindow = qobject_cast<QMainWindow*>(pFrame->GetSafeHwnd()->Widget());
    if (pMainWindow == nullptr) return FALSE;
    auto* pWindow = new platform::StatusBarWindow(this, pMainWindow);
    SetBarWindow(pWindow, pFrame, dwStyle, nID);
    pWindow->setObjectName(QStringLiteral("StatusBar%1").arg(nID));
    pMainWindow->setStatusBar(pWindow);
    pWindow->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    platform::StatusBarWindow* pWindow = BarWindow(m_hWnd);
    if (pWindow == nullptr || nIDCount < 0 || (nIDCount > 0 && lpIDArray == nullptr)) return FALSE;
    std::vector<UINT> ids(lpIDArray, lpIDArray + nIDCount);
    for (UINT nID : ids) {
        if (nID != ID_SEPARATOR && AfxLoadString(nID).empty()) return FALSE;
    }
    pWindow->SetPanes(ids);
    for (int i = 0; i < nIDCount; ++i) {
        const UINT nID = ids[static_cast<std::size_t>(i)];
        const bool bLock = nID == ID_INDICATOR_CAPS || nID == ID_INDICATOR_NUM || nID == ID_INDICATOR_SCRL;
        if (nID != ID_SEPARATOR && !bLock) pWindow->SetPaneText(i, QString::fromUtf8(AfxLoadString(nID)));
    }
    return TRUE;
}

int CStatusBar::GetCount() const noexcept {
    platform::StatusBarWindow* pWindow = BarWindow(m_hWnd);
    return pWindow ? pWindow->PaneCount() : 0;
}

UINT CStatusBar::GetItemID(int nIndex) const noexcept {
    platform::StatusBarWindow* pWindow = BarWindow(m_hWnd);
    return pWindow ? pWindow->PaneID(nIndex) : 0;
}

int CStatusBar::CommandToIndex(UINT nID) const noexcept {
    for (int i = 0; i < GetCount(); ++i) {
        if (GetItemID(i) == nID) return i;
    }
    return -1;
}

BOOL CStatusBar::SetPaneText(int nIndex, const char* lpszNewText) {
    platform::StatusBarWindow* pWindow = BarWindow(m_hWnd);
    if (pWindow == nullptr || nIndex < 0 || nIndex >= pWindow->PaneCount()) return FALSE;
    pWindow->SetPaneText(nIndex, QString::fromUtf8(lpszNewText ? lpszNewText : ""));
    return TRUE;
}

std::string CStatusBar::GetPaneText(int nIndex) const {
    platform::StatusBarWindow* pWindow = BarWindow(m_hWnd);
    return pWindow ? pWindow->PaneText(nIndex).toStdString() : std::string();
}
