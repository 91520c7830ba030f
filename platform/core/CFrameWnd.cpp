#include "CFrameWnd.h"

#include "AfxRes.h"
#include "CControlBar.h"
#include "CDocument.h"
#include "CStatusBar.h"
#include "CView.h"
#include "CWinApp.h"
#include "FrameWindow.h"
#include "ResourceAdapters.h"
#include "ResourceImages.h"
#include "Resources.h"

#include <QCoreApplication>
#include <QToolBar>

constinit const CRuntimeClass CFrameWnd::s_runtimeClass{"CFrameWnd", &CWnd::s_runtimeClass, nullptr};
constinit const MessageEntry CFrameWnd::s_messageEntries[] = {
    On<WM_CREATE, &CFrameWnd::OnCreate>(),
    On<WM_DESTROY, &CFrameWnd::OnDestroy>(),
    On<WM_CLOSE, &CFrameWnd::OnClose>(),
    OnCommandRange<ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck>(),
    OnUpdateCommandRange<ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu>(),
};
constinit const MessageMap CFrameWnd::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

namespace {

platform::FrameWindow* FrameWindowOf(HWND hWnd) noexcept { return dynamic_cast<platform::FrameWindow*>(hWnd); }

Qt::ToolBarAreas AreasOf(DWORD dwAlign) noexcept {
    Qt::ToolBarAreas areas = Qt::NoToolBarArea;
    if (dwAlign & CBRS_ALIGN_TOP) areas |= Qt::TopToolBarArea;
    if (dwAlign & CBRS_ALIGN_BOTTOM) areas |= Qt::BottomToolBarArea;
    if (dwAlign & CBRS_ALIGN_LEFT) areas |= Qt::LeftToolBarArea;
    if (dwAlign & CBRS_ALIGN_RIGHT) areas |= Qt::RightToolBarArea;
    return areas;
}

}  // namespace

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(const char* lpszTitle, CCreateContext* pContext, int cx, int cy) {
    if (m_hWnd != nullptr) return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    cs.lpszName = lpszTitle;
    return CreateFrame(cs);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd*, CCreateContext* pContext) {
    if (m_hWnd != nullptr) return FALSE;
    const std::string_view docString = AfxLoadString(nIDResource);
    const std::string strTitle(docString.substr(0, docString.find('\n')));
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.cx = 800;
    cs.cy = 600;
    cs.style = static_cast<LONG>(dwDefaultStyle);
    cs.lpszName = strTitle.c_str();
    cs.hMenu = nIDResource;
    return CreateFrame(cs);
}

BOOL CFrameWnd::CreateFrame(CREATESTRUCT& cs) {
    // A frame lives on the heap and ends itself (PostNcDestroy) whichever
    // step fails, so its creator never has to tell the failures apart.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // hMenu carries the resource number of a frame made by LoadFrame; 0
    // names no menu, accelerators or icon.
    auto* pWindow = new platform::FrameWindow(this);
    m_hWnd = pWindow;
    m_dwStyle = static_cast<DWORD>(cs.style);
    m_strTitle = cs.lpszName ? cs.lpszName : "";
    pWindow->setWindowTitle(QString::fromStdString(m_strTitle));
    if (cs.cx > 0 && cs.cy > 0) pWindow->SetFirstSize(cs.cx, cs.cy);
    if (const MenuResource* pMenu = AfxFindMenu(cs.hMenu)) pWindow->InstallMenu(*pMenu);
    if (const AccelResource* pAccel = AfxFindAccelerators(cs.hMenu)) pWindow->InstallAccelerators(*pAccel);
    if (const QIcon icon = platform::LoadIconResource(cs.hMenu); !icon.isNull()) pWindow->setWindowIcon(icon);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    OnUpdateFrameTitle();
    pWindow->RequestIdleUpdate();
    return TRUE;
}

void CFrameWnd::OnUpdateFrameTitle() {
    platform::FrameWindow* pWindow = FrameWindowOf(m_hWnd);
    if (pWindow == nullptr) return;
    CView* pView = GetActiveView();
    CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    std::string strCaption = m_strTitle;
    if ((m_dwStyle & FWS_ADDTOTITLE) && pDoc != nullptr) strCaption = pDoc->GetTitle() + " - " + m_strTitle;
    pWindow->setWindowTitle(QString::fromStdString(strCaption));
    // Screen readers name the view after the document it shows.
    if (QWidget* pViewWidget = pView && pView->GetSafeHwnd() ? pView->GetSafeHwnd()->Widget() : nullptr)
        pViewWidget->setAccessibleName(QString::fromStdString(pDoc ? pDoc->GetTitle() : m_strTitle));
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr) return 0;
    auto* pView = dynamic_cast<CView*>(pContext->m_pNewViewClass->CreateObject());
    if (pView == nullptr) return -1;
    pView->m_bAutoDelete = true;
    if (!pView->Create(this, AFX_IDW_PANE_FIRST, pContext)) return -1;  // a failed view deleted itself
    static_cast<platform::FrameWindow*>(m_hWnd)->setCentralWidget(pView->GetSafeHwnd()->Widget());
    SetActiveView(pView);
    return 0;
}

bool CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    // One loop over the route; each target answers from its own maps only.
    CView* pView = GetActiveView();
    CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    CCmdTarget* const route[] = {pView, pDoc, this, AfxGetApp()};
    for (CCmdTarget* pTarget : route) {
        if (pTarget != nullptr && pTarget->DispatchOwnCommand(nID, nCode, pCmdUI)) return true;
    }
    return false;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) noexcept { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, const RECT*) {
    platform::FrameWindow* pWindow = FrameWindowOf(m_hWnd);
    auto* pToolBar = pBar && pBar->GetSafeHwnd() ? qobject_cast<QToolBar*>(pBar->GetSafeHwnd()->Widget()) : nullptr;
    if (pWindow == nullptr || pToolBar == nullptr) return;
    const Qt::ToolBarAreas allowed = AreasOf(pBar->GetDockStyle() & m_dwDockStyle);
    pToolBar->setAllowedAreas(allowed);
    const DWORD dwAlign = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    for (Qt::ToolBarArea candidate :
         {Qt::TopToolBarArea, Qt::BottomToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea}) {
        if (AreasOf(dwAlign) & allowed & candidate) {
            area = candidate;
            break;
        }
    }
    const bool bVisible = !pToolBar->isHidden();
    pWindow->addToolBar(area, pToolBar);
    pToolBar->setVisible(bVisible);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const noexcept {
    platform::FrameWindow* pWindow = FrameWindowOf(m_hWnd);
    if (pWindow == nullptr) return nullptr;
    for (QWidget* pChild : pWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* hWnd = dynamic_cast<HWND__*>(pChild);
        auto* pBar = hWnd ? dynamic_cast<CControlBar*>(hWnd->m_pWnd) : nullptr;
        if (pBar != nullptr && pBar->GetDlgCtrlID() == nID) return pBar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow) {
    if (pBar == nullptr || pBar->GetSafeHwnd() == nullptr) return;
    if (QWidget* pWidget = pBar->GetSafeHwnd()->Widget()) pWidget->setVisible(bShow != FALSE);
}

void CFrameWnd::SetMessageText(const char* lpszText) {
    auto* pBar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
    if (pBar != nullptr && pBar->GetCount() > 0) pBar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
    const std::string strPrompt = platform::SplitCommandString(AfxLoadString(nID)).prompt.toStdString();
    SetMessageText(strPrompt.c_str());
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    platform::FrameWindow* pWindow = FrameWindowOf(m_hWnd);
    if (pWindow == nullptr) return;
    for (QWidget* pChild : pWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* hWnd = dynamic_cast<HWND__*>(pChild);
        if (auto* pBar = hWnd ? dynamic_cast<CControlBar*>(hWnd->m_pWnd) : nullptr) pBar->OnUpdateCmdUI(this);
    }
}

void CFrameWnd::OnBarCheck(UINT nID) {
    if (CControlBar* pBar = GetControlBar(nID)) ShowControlBar(pBar, !pBar->IsVisible());
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(pBar != nullptr);
    pCmdUI->SetCheck(pBar != nullptr && pBar->IsVisible());
}

void CFrameWnd::OnDestroy() {
    Default();
    if (CView* pView = GetActiveView()) {
        SetActiveView(nullptr);
        pView->DestroyWindow();
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        // exit(), not quit(): quit() asks every window to close first, which
        // would re-enter this destruction through WM_CLOSE.
        QCoreApplication::exit(0);
    }
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::PostNcDestroy() { delete this; }
