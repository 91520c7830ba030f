#include "CFrameWnd.h"

#include "AfxRes.h"
#include "CControlBar.h"
#include "CDocument.h"
#include "CRecentFileList.h"
#include "CStatusBar.h"
#include "CView.h"
#include "CWinApp.h"
#include "NativeWindow.h"
#include "Resources.h"
#include "Unicode.h"
#include "WindowBackend.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The caption as the creation structure carries it: UTF-16 where the
// structure is the window system's own, the framework's UTF-8 elsewhere.
#if defined(_WIN32)
using CaptionText = std::u16string;
CaptionText ToCaption(std::string_view text) { return platform::Utf16FromUtf8(text); }
LPCWSTR CaptionPointer(const CaptionText& caption) noexcept { return reinterpret_cast<LPCWSTR>(caption.c_str()); }
std::string FromCaption(LPCWSTR lpsz) {
    return lpsz ? platform::Utf8FromUtf16(reinterpret_cast<const char16_t*>(lpsz)) : std::string();
}
#else
using CaptionText = std::string;
CaptionText ToCaption(std::string_view text) { return CaptionText(text); }
const char* CaptionPointer(const CaptionText& caption) noexcept { return caption.c_str(); }
std::string FromCaption(const char* lpsz) { return lpsz ? std::string(lpsz) : std::string(); }
#endif

// The resource number a frame made by LoadFrame carries in hMenu.
UINT ResourceNumber(const CREATESTRUCT& cs) noexcept {
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cs.hMenu));
}

}  // namespace

constinit const CRuntimeClass CFrameWnd::s_runtimeClass{"CFrameWnd", &CWnd::s_runtimeClass, nullptr};
// A range entry takes the ids from its first to its last, so the handler must cope with an id in
// between: the bar handlers look the id up, and OnUpdateKeyIndicator has a default case.
constinit const MessageEntry CFrameWnd::s_messageEntries[] = {
    On<WM_CREATE, &CFrameWnd::OnCreate>(),
    On<WM_DESTROY, &CFrameWnd::OnDestroy>(),
    On<WM_CLOSE, &CFrameWnd::OnClose>(),
    OnCommandRange<ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnBarCheck>(),
    OnUpdateCommandRange<ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CFrameWnd::OnUpdateControlBarMenu>(),
    OnUpdateCommandRange<ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, &CFrameWnd::OnUpdateKeyIndicator>(),
};
constinit const MessageMap CFrameWnd::s_messageMap{&CWnd::s_messageMap, s_messageEntries};

// A bar can outlive the frame and goes on using m_pDockSite, as CStatusBar does when a lock key
// changes; left set, that pointer would lead to a freed frame.
CFrameWnd::~CFrameWnd() {
    for (CControlBar* pBar : m_bars) pBar->m_pDockSite = nullptr;
}

platform::FrameWindowHost* CFrameWnd::Host() const noexcept {
    return dynamic_cast<platform::FrameWindowHost*>(platform::FromHandle(m_hWnd));
}

// A bar listed twice would be updated twice in each idle pass, so a repeated call changes nothing.
void CFrameWnd::AddControlBar(CControlBar* pBar) {
    if (std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end()) m_bars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) noexcept { std::erase(m_bars, pBar); }


BOOL CFrameWnd::Create(const char* lpszTitle, CCreateContext* pContext, int cx, int cy) {
    if (m_hWnd != nullptr) return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    const CaptionText caption = ToCaption(lpszTitle ? lpszTitle : "");
    cs.lpszName = lpszTitle ? CaptionPointer(caption) : nullptr;
    return CreateFrame(cs);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd*, CCreateContext* pContext) {
    if (m_hWnd != nullptr) return FALSE;
    const std::string_view docString = AfxLoadString(nIDResource);
    const CaptionText caption = ToCaption(docString.substr(0, docString.find('\n')));
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.cx = 800;
    cs.cy = 600;
    cs.style = static_cast<LONG>(dwDefaultStyle);
    cs.lpszName = CaptionPointer(caption);
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nIDResource));
    return CreateFrame(cs);
}

BOOL CFrameWnd::CreateFrame(CREATESTRUCT& cs) {
    // A frame lives on the heap and ends itself (PostNcDestroy) whichever
    // step fails, so its creator never has to tell the failures apart.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    platform::WindowBackend* pBackend = platform::GetBackend();
    platform::FrameWindowHost* pWindow = pBackend ? pBackend->CreateFrameWindow(this) : nullptr;
    if (pWindow == nullptr) {
        PostNcDestroy();
        return FALSE;
    }
    m_hWnd = pWindow->Handle();
    pWindow->SetClient(&m_nativeClient);
    m_dwStyle = static_cast<DWORD>(cs.style);
    m_strTitle = FromCaption(cs.lpszName);
    pWindow->SetTitle(m_strTitle);
    if (cs.cx > 0 && cs.cy > 0) pWindow->SetFirstSize(cs.cx, cs.cy);
    // hMenu carries the resource number of a frame made by LoadFrame; 0
    // names no menu, accelerators or icon.
    const UINT nIDResource = ResourceNumber(cs);
    if (const MenuResource* pMenu = AfxFindMenu(nIDResource)) pWindow->InstallMenu(*pMenu);
    if (const AccelResource* pAccel = AfxFindAccelerators(nIDResource)) pWindow->InstallAccelerators(*pAccel);
    if (nIDResource != 0) pWindow->SetIcon(nIDResource);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    OnUpdateFrameTitle();
    if (platform::FrameWindowHost* pHost = Host()) pHost->RequestIdleUpdate();
    return TRUE;
}

void CFrameWnd::OnUpdateFrameTitle() {
    if (m_hWnd == nullptr) return;
    CView* pView = GetActiveView();
    CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    std::string strCaption = m_strTitle;
    if ((m_dwStyle & FWS_ADDTOTITLE) && pDoc != nullptr) strCaption = pDoc->GetTitle() + " - " + m_strTitle;
    Host()->SetTitle(strCaption);
    // Screen readers name the view after the document it shows.
    if (platform::NativeWindow* pViewWindow = pView ? platform::FromHandle(pView->GetSafeHwnd()) : nullptr)
        pViewWindow->SetAccessibleName(pDoc ? pDoc->GetTitle() : m_strTitle);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    auto* pContext = static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams);
    // A frame without a view class is valid: 0 lets creation go on, while -1 makes CreateFrame
    // tear the window down.
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr) return 0;
    auto* pView = AfxCreateObjectAs<CView>(pContext->m_pNewViewClass);
    if (pView == nullptr) return -1;
    // Must precede Create, since a view whose creation fails relies on it to free itself.
    pView->m_bAutoDelete = true;
    if (!pView->Create(this, AFX_IDW_PANE_FIRST, pContext)) return -1;  // a failed view deleted itself
    if (platform::FrameWindowHost* pHost = Host()) pHost->SetClientWindow(pView->GetSafeHwnd());
    SetActiveView(pView);
    return 0;
}

bool CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI) {
    // One loop over the route; each target answers from its own maps only.
    CView* pView = GetActiveView();
    CDocument* pDoc = pView ? pView->GetDocument() : nullptr;
    // Order is priority: the first target that answers ends the search, so a view can take a
    // command the frame also handles. Null targets are skipped, which keeps frame and application
    // commands working without a view.
    CCmdTarget* const route[] = {pView, pDoc, this, AfxGetApp()};
    for (CCmdTarget* pTarget : route) {
        if (pTarget != nullptr && pTarget->DispatchOwnCommand(nID, nCode, pCmdUI)) return true;
    }
    return false;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) noexcept { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, const RECT*) {
    platform::FrameWindowHost* pHost = Host();
    if (pHost == nullptr || pBar == nullptr || pBar->GetSafeHwnd() == nullptr) return;
    // If bar and frame both allow top and bottom and the bar's style names bottom, dwAlign is
    // bottom and the bar docks there. A style naming only left leaves dwAlign 0, and the side
    // stays top.
    const DWORD dwAllowed = pBar->GetDockStyle() & m_dwDockStyle;
    // The first side the bar's alignment names that docking allows; top
    // when there is none.
    const DWORD dwAlign = pBar->GetBarStyle() & dwAllowed;
    DWORD dwSide = CBRS_ALIGN_TOP;
    for (DWORD dwCandidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
        if (dwAlign & dwCandidate) {
            dwSide = dwCandidate;
            break;
        }
    }
    pHost->DockBar(pBar->GetSafeHwnd(), dwSide, dwAllowed);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const noexcept {
    for (CControlBar* pBar : m_bars) {
        // A listed bar without a window counts as missing, so callers can use the result's native
        // window directly.
        if (pBar->GetDlgCtrlID() == nID && pBar->GetSafeHwnd() != nullptr) return pBar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow) {
    if (platform::NativeWindow* pWindow = pBar ? platform::FromHandle(pBar->GetSafeHwnd()) : nullptr)
        pWindow->SetVisible(bShow != FALSE);
}

void CFrameWnd::SetMessageText(const char* lpszText) {
    auto* pBar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
    // The message pane is pane 0; a status bar whose indicators are not set yet has no panes.
    if (pBar != nullptr && pBar->GetCount() > 0) pBar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
    // The prompt is the command string up to its line feed; the tool tip follows.
    const std::string_view text = AfxLoadString(nID);
    const std::string strPrompt(text.substr(0, text.find('\n')));
    SetMessageText(strPrompt.c_str());
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    // Update handlers run inside this loop, so they must not create or destroy bars of this frame:
    // a changed m_bars would invalidate the iteration.
    for (CControlBar* pBar : m_bars) pBar->OnUpdateCmdUI(this);
}

void CFrameWnd::OnBarCheck(UINT nID) {
    if (CControlBar* pBar = GetControlBar(nID)) ShowControlBar(pBar, !pBar->IsVisible());
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(pBar != nullptr);
    pCmdUI->SetCheck(pBar != nullptr && pBar->IsVisible());
}

// Enabled means "lock is on" here, not "usable": CStatusBar reads m_bEnabled back to decide
// whether the pane shows its text.
void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    platform::WindowBackend* pBackend = platform::GetBackend();
    const platform::KeyLocks locks = pBackend != nullptr ? pBackend->ReadKeyLocks() : platform::KeyLocks();
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: pCmdUI->Enable(locks.bCaps); break;
    case ID_INDICATOR_NUM: pCmdUI->Enable(locks.bNum); break;
    case ID_INDICATOR_SCRL: pCmdUI->Enable(locks.bScroll); break;
    default: pCmdUI->Enable(false); break;
    }
}

void CFrameWnd::OnDestroy() {
    Default();
    if (CView* pView = GetActiveView()) {
        // Cleared before the view is destroyed, so a command or caption update during its
        // destruction cannot reach it. The view deletes itself, and pView is not used again.
        SetActiveView(nullptr);
        pView->DestroyWindow();
    }
    CWinApp* pApp = AfxGetApp();
    // Only the application's main window ends the message loop. A frame that CSingleDocTemplate
    // drops before making it m_pMainWnd leaves the loop running.
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        if (platform::WindowBackend* pBackend = platform::GetBackend()) pBackend->QuitMessageLoop(0);
    }
}

void CFrameWnd::OnClose() { DestroyWindow(); }

// No member may be touched after this. CreateFrame calls it directly when there is no native
// window to destroy.
void CFrameWnd::PostNcDestroy() { delete this; }

platform::CommandState CFrameWnd::NativeClient::QueryCommandState(UINT nID) {
    CCmdUI cmdUI(nID);
    AfxUpdateCommandUI(m_frame, cmdUI);
    return {cmdUI.m_bEnabled, cmdUI.m_nCheck != 0};
}

std::vector<std::string> CFrameWnd::NativeClient::RecentFiles() const {
    const CWinApp* pApp = AfxGetApp();
    const CRecentFileList* pList = pApp ? pApp->GetRecentFileList() : nullptr;
    const int nCount =
        pList ? std::min(pList->GetSize(), static_cast<int>(ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1)) : 0;
    std::vector<std::string> paths;
    for (int i = 0; i < nCount; ++i) paths.push_back((*pList)[i]);
    return paths;
}

void CFrameWnd::NativeClient::ShowPrompt(UINT nID) {
    if (nID == 0) {
        m_frame.SetMessageText("");
    } else {
        m_frame.SetMessageText(nID);
    }
}

void CFrameWnd::NativeClient::PaintActiveView() noexcept {
    if (CView* pView = m_frame.GetActiveView()) {
        if (platform::NativeWindow* pWindow = platform::FromHandle(pView->GetSafeHwnd())) pWindow->PaintIfPending();
    }
}
