/*
 * Builds a native main window, fills it with a view and takes both down again. Create sends
 * WM_CREATE itself, and the message map leads that to OnCreate, which makes the view. Closing goes
 * through DestroyWindow; OnDestroy then drops the view and ends the event loop if this was the
 * main window. PostNcDestroy deletes the object, so a frame must be allocated with new.
 */
#include "CFrameWnd.h"

#include "AfxRes.h"
#include "CDocument.h"
#include "CView.h"
#include "CWinApp.h"
#include "FrameWindow.h"

#include <QCoreApplication>

constinit const CRuntimeClass CFrameWnd::s_runtimeClass{"CFrameWnd", &CWnd::s_runtimeClass, nullptr};
constinit const MessageEntry CFrameWnd::s_messageEntries[] = {
    On<WM_CREATE, &CFrameWnd::OnCreate>(),
    On<WM_DESTROY, &CFrameWnd::OnDestroy>(),
    On<WM_CLOSE, &CFrameWnd::OnClose>(),
};
constinit const MessageMap CFrameWnd::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(const char* lpszTitle, CCreateContext* pContext, int cx, int cy) {
    if (m_hWnd != nullptr) return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    cs.lpszName = lpszTitle;
    // PreCreateWindow may change cs, so the size below is read from there and not from the
    // arguments.
    if (!PreCreateWindow(cs)) return FALSE;

    auto* pWindow = new platform::FrameWindow(this);
    // Must be set before WM_CREATE goes out, because OnCreate reaches the native window through
    // it.
    m_hWnd = pWindow;
    pWindow->setWindowTitle(QString::fromUtf8(lpszTitle ? lpszTitle : ""));
    if (cs.cx > 0 && cs.cy > 0) pWindow->resize(cs.cx, cs.cy);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    // Without a view class the frame is still created, just empty; only -1 makes Create fail.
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
    // With no active view, both view and document are null and skipped below, so the frame and the
    // application still get the command.
    CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    CCmdTarget* const route[] = {pView, pDoc, this, AfxGetApp()};
    for (CCmdTarget* pTarget : route) {
        if (pTarget != nullptr && pTarget->DispatchOwnCommand(nID, nCode, pCmdUI)) return true;
    }
    return false;
}

void CFrameWnd::OnDestroy() {
    Default();
    if (CView* pView = GetActiveView()) {
        SetActiveView(nullptr);
        pView->DestroyWindow();
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        // AfxWinMain destroys a main window that is still set after the loop, so this must not go
        // on pointing to a deleted frame.
        pApp->m_pMainWnd = nullptr;
        QCoreApplication::quit();
    }
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::PostNcDestroy() { delete this; }
