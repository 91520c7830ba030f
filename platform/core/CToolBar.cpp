#include "CToolBar.h"

#include "CFrameWnd.h"
#include "ResourceAdapters.h"
#include "ResourceImages.h"
#include "Resources.h"
#include "ToolBarWindow.h"

#include <QAction>
#include <QMainWindow>
#include <algorithm>

constinit const CRuntimeClass CToolBar::s_runtimeClass{"CToolBar", &CControlBar::s_runtimeClass, nullptr};
constinit const MessageMap CToolBar::s_messageMap{&CControlBar::s_messageMap, {}};

namespace {

platform::ToolBarWindow* BarWindow(HWND hWnd) noexcept { return dynamic_cast<platform::ToolBarWindow*>(hWnd); }

}  // namespace

CToolBar::~CToolBar() = default;

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
    auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (m_hWnd != nullptr || pFrame == nullptr || pFrame->GetSafeHwnd() == nullptr) return FALSE;
    auto* pMainWindow = qobject_cast<QMainWindow*>(pFrame->GetSafeHwnd()->Widget());
    if (pMainWindow == nullptr) return FALSE;

    auto* pWindow = new platform::ToolBarWindow(this, pMainWindow);
    SetBarWindow(pWindow, pFrame, dwStyle, nID);
    pWindow->setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    pWindow->setWindowTitle(QString::fromUtf8(AfxLoadString(AFX_IDS_APP_TITLE)));
    // The grip is the toolkit's move handle; without it the bar stays put.
    pWindow->setMovable((dwStyle & CBRS_GRIPPER) != 0);
    pWindow->setFloatable(true);
    pWindow->setAllowedAreas(Qt::NoToolBarArea);
    pWindow->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (!(dwCtrlStyle & TBSTYLE_FLAT)) pWindow->setStyleSheet(QStringLiteral("QToolButton { border: 1px outset; }"));
    // Until it is docked the bar sits on the side its alignment names.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (dwStyle & CBRS_ALIGN_TOP) area = Qt::TopToolBarArea;
    else if (dwStyle & CBRS_ALIGN_BOTTOM) area = Qt::BottomToolBarArea;
    else if (dwStyle & CBRS_ALIGN_LEFT) area = Qt::LeftToolBarArea;
    else if (dwStyle & CBRS_ALIGN_RIGHT) area = Qt::RightToolBarArea;
    pMainWindow->addToolBar(area, pWindow);
    pWindow->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    platform::ToolBarWindow* pWindow = BarWindow(m_hWnd);
    const ToolbarResource* pToolbar = AfxFindToolbar(nIDResource);
    platform::ToolbarLayout layout;
    if (pWindow == nullptr || pToolbar == nullptr || !platform::ParseToolbarResource(pToolbar->words, layout))
        return FALSE;
    const QImage strip = platform::LoadBitmapResource(nIDResource);
    const auto nButtons = std::count_if(layout.ids.begin(), layout.ids.end(), [](UINT nID) { return nID != 0; });
    if (strip.isNull() || strip.height() < layout.cy || strip.width() < nButtons * layout.cx) return FALSE;
    pWindow->SetButtons(m_pDockSite, layout.ids, strip, QSize(layout.cx, layout.cy), (m_dwStyle & CBRS_TOOLTIPS) != 0,
                        (m_dwStyle & CBRS_FLYBY) != 0);
    return TRUE;
}

int CToolBar::GetCount() const noexcept {
    platform::ToolBarWindow* pWindow = BarWindow(m_hWnd);
    return pWindow ? static_cast<int>(pWindow->actions().size()) : 0;
}

UINT CToolBar::GetItemID(int nIndex) const noexcept {
    platform::ToolBarWindow* pWindow = BarWindow(m_hWnd);
    if (pWindow == nullptr || nIndex < 0 || nIndex >= pWindow->actions().size()) return 0;
    return pWindow->actions()[nIndex]->data().toUInt();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    if (platform::ToolBarWindow* pWindow = BarWindow(m_hWnd)) pWindow->UpdateButtons(pTarget);
}
