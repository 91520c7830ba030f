/*
 * Creates a frame's view window, ties it to its document, and passes on commands and painting.
 * Create fills in the creation data, makes the native window, adds the view to the document and
 * only then sends WM_CREATE. Destruction undoes this: PostNcDestroy frees a view that owns itself,
 * and the destructor leaves the document.
 */
#include "CView.h"

#include "AfxRes.h"
#include "CDocument.h"
#include "CFrameWnd.h"
#include "NativeWindow.h"
#include "WindowBackend.h"

#include <cstdint>

constinit const CRuntimeClass CView::s_runtimeClass{"CView", &CWnd::s_runtimeClass, nullptr};
constinit const MessageEntry CView::s_messageEntries[] = {
    On<WM_PAINT, &CView::OnPaint>(),
    On<WM_DESTROY, &CView::OnDestroy>(),
    OnCommandRange<ID_NEXT_PANE, ID_PREV_PANE, &CView::OnNextPaneCmd>(),
};
constinit const MessageMap CView::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

CView::~CView() {
    if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

BOOL CView::Create(CWnd* pParentWnd, UINT nID, CCreateContext* pContext, int cx, int cy) {
    // Returns without PostNcDestroy, since the view is in use and must not delete itself.
    if (m_hWnd != nullptr) return FALSE;
    HWND hParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;

    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.hwndParent = hParent;
    // A child window's id travels in the menu field, as in Win32; the integer cast widens it to
    // pointer size first.
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID));
    cs.cx = cx;
    cs.cy = cy;
    cs.style = hParent ? (WS_CHILD | WS_VISIBLE) : WS_OVERLAPPED;
    platform::WindowBackend* pBackend = platform::GetBackend();
    if (pBackend == nullptr || !PreCreateWindow(cs)) {
        // A view the frame made for itself goes away with its failed window,
        // as it does when WM_CREATE fails.
        PostNcDestroy();
        // The view may be deleted by now, so no member may be touched after PostNcDestroy.
        return FALSE;
    }
    m_pParentFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    platform::NativeWindow* pWindow = pBackend->CreateViewWindow(this, hParent, GetRuntimeClass()->m_lpszClassName, cx, cy);
    if (pWindow == nullptr) {
        PostNcDestroy();
        return FALSE;
    }
    m_hWnd = pWindow->Handle();
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr) pContext->m_pCurrentDoc->AddView(this);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// The document is asked only about what the view's own maps leave unhandled, so a handler in the
// view wins.
bool CView::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    if (DispatchOwnCommand(nID, nCode, pCmdUI)) return true;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pCmdUI);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

void CView::OnDestroy() { Default(); }

// The framework has no split windows, so no view has a neighbour pane.
void CView::OnNextPaneCmd(UINT) {}

void CView::PostNcDestroy() {
    if (m_bAutoDelete) delete this;
}
