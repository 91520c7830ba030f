/*
 * Fits the frame window with its toolbar and status bar as it is created: WM_CREATE reaches
 * OnCreate through the message map, and messages without an entry here go on to CFrameWnd's map.
 */
#include "CMainFrame.h"

#include <AfxRes.h>
#include <Resource.h>

#include <iterator>

// constinit has these tables filled in before any dynamic initialiser runs, so start-up order
// cannot matter to them.
constinit const CRuntimeClass CMainFrame::s_runtimeClass{"CMainFrame", &CFrameWnd::s_runtimeClass,
                                                         &AfxCreateObject<CMainFrame>};
constinit const MessageEntry CMainFrame::s_messageEntries[] = {
    On<WM_CREATE, &CMainFrame::OnCreate>(),
};
constinit const MessageMap CMainFrame::s_messageMap{&CFrameWnd::s_messageMap, s_messageEntries};

namespace {

// Status-bar panes in order: the message pane, then the lock indicators.
constexpr UINT kIndicators[] = {
    ID_SEPARATOR,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};

constexpr DWORD kToolBarStyle = static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
static_assert(kToolBarStyle == 0x50402834, "toolbar style: child, visible, grip, top, fly-by, tips, dynamic size");
// CBRS_BOTTOM is bottom alignment 0x8000 plus a top border 0x0200, hence the 0x8200 below.
constexpr DWORD kStatusBarStyle = static_cast<DWORD>(WS_CHILD | WS_VISIBLE) | CBRS_BOTTOM;
static_assert(kStatusBarStyle == 0x50008200, "status bar style: child, visible, bottom");

}  // namespace

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CFrameWnd::PreCreateWindow(cs) ? TRUE : FALSE; }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    // The WM_CREATE entry here is found before the base's, so the base's creation work depends on
    // this call.
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) return -1;
    if (!m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) return -1;
    if (!m_wndStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR)) return -1;
    if (!m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) return -1;
    // Both the bar and the frame must allow docking before DockControlBar can place the bar.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}
