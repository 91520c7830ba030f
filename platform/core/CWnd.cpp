#include "CWnd.h"

#include "EventLog.h"
#include "NativeWindow.h"
#include "WinUser.h"

constinit const CRuntimeClass CWnd::s_runtimeClass{"CWnd", &CCmdTarget::s_runtimeClass, nullptr};
constinit const MessageMap CWnd::s_messageMap{&CCmdTarget::s_messageMap, {}};

// One record per SendMessage in progress, innermost first. A handler may end
// its own object (a frame deletes itself once its window is destroyed); the
// destructor marks the object's records so that no SendMessage still on the
// stack touches it afterwards.
struct CWnd::DispatchFrame {
    CWnd* pWnd;
    DispatchFrame* pOuter;
};

constinit CWnd::DispatchFrame* CWnd::s_pInnermostDispatch = nullptr;

CWnd::~CWnd() {
    for (DispatchFrame* pFrame = s_pInnermostDispatch; pFrame != nullptr; pFrame = pFrame->pOuter) {
        if (pFrame->pWnd == this) pFrame->pWnd = nullptr;
    }
    if (m_hWnd != nullptr) {
        // The object goes first: the native window must not call back into it.
        platform::NativeWindow* pWindow = platform::FromHandle(m_hWnd);
        m_hWnd = nullptr;
        if (pWindow != nullptr) {
            pWindow->m_pWnd = nullptr;
            pWindow->Destroy();
        }
    }
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

LRESULT CWnd::SendMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    // Nested messages (a handler sending another) keep their own arguments
    // for Default().
    const CurrentMessage saved = m_current;
    m_current = {nMessage, wParam, lParam};
    DispatchFrame frame{this, s_pInnermostDispatch};
    s_pInnermostDispatch = &frame;
    const LRESULT result = WindowProc(nMessage, wParam, lParam);
    s_pInnermostDispatch = frame.pOuter;
    if (frame.pWnd != nullptr) m_current = saved;
    return result;
}

LRESULT CWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_COMMAND) {
        return RouteCommand(wParam, lParam) ? 0 : DefWindowProc(nMessage, wParam, lParam);
    }
    const MessageEntry* pEntry = AfxFindMessageEntry(GetMessageMap(), nMessage, 0, 0);
    if (pEntry == nullptr) return DefWindowProc(nMessage, wParam, lParam);
    return pEntry->pfn(*this, nMessage, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT nMessage, WPARAM, LPARAM) {
    platform::LogEvent(platform::testing::Event::DefaultProcessing, nMessage);
    return 0;
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.nMessage, m_current.wParam, m_current.lParam); }

BOOL CWnd::RouteCommand(WPARAM wParam, LPARAM) {
    return OnCmdMsg(LOWORD(wParam), CN_COMMAND, nullptr) ? TRUE : FALSE;
}

void CWnd::Invalidate(BOOL bErase) noexcept { InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::ShowWindow(int nCmdShow) noexcept { ::ShowWindow(m_hWnd, nCmdShow); }
void CWnd::UpdateWindow() noexcept { ::UpdateWindow(m_hWnd); }

void CWnd::SetAccessibleDescription(std::string_view description) {
    if (platform::NativeWindow* pWindow = platform::FromHandle(m_hWnd)) pWindow->SetAccessibleDescription(description);
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    SendMessage(WM_DESTROY);
    platform::NativeWindow* pWindow = platform::FromHandle(m_hWnd);
    if (pWindow != nullptr) {
        pWindow->Detach();
        pWindow->Destroy();
    }
    PostNcDestroy();
    return TRUE;
}
