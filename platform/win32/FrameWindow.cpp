#include "FrameWindow.h"

#include "DockLayout.h"
#include "Frames.h"
#include "ResourceImages.h"
#include "StatusBarWindow.h"
#include "ToolBarWindow.h"

#include <AfxRes.h>
#include <MenuText.h>

#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <new>

namespace platform::win32 {

namespace {

constexpr wchar_t kFrameClass[] = L"KestrovaFrame";
// Posted once for any number of idle-update requests.
constexpr UINT kIdleUpdateMessage = WM_APP + 1;
// Recent-file entries are at most this many characters long, so that a
// deep path does not make the File menu wider than the window.
constexpr UINT kRecentFileChars = 48;

bool IsRecentFile(UINT nID) noexcept { return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_FILE16; }

bool RegisterFrameClass(WNDPROC pProc) {
    static const bool s_bRegistered = [pProc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = pProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFrameClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    return s_bRegistered;
}

// The text of recent-file entry nIndex (RecentFileItemText), showing the
// file name where no other entry has the same one, else the path
// shortened in the middle.
std::wstring RecentFileText(int nIndex, const std::vector<std::string>& paths) {
    const auto fileName = [](const std::wstring& path) {
        const std::size_t nSlash = path.find_last_of(L"\\/");
        return nSlash == std::wstring::npos ? path : path.substr(nSlash + 1);
    };
    const std::wstring path = Wide(paths[static_cast<std::size_t>(nIndex)]);
    const std::wstring name = fileName(path);
    const bool bUnique = std::count_if(paths.begin(), paths.end(),
                                       [&](const std::string& other) { return fileName(Wide(other)) == name; }) == 1;
    std::wstring shown = bUnique ? name : path;
    if (shown.size() > kRecentFileChars) {
        wchar_t compact[kRecentFileChars + 1] = {};
        if (::PathCompactPathExW(compact, shown.c_str(), kRecentFileChars + 1, 0)) shown = compact;
    }
    return Wide(RecentFileItemText(nIndex, Narrow(shown)));
}

// The prompt of a window-menu command: the framework's string for it.
UINT SystemCommandPrompt(UINT nCommand) noexcept {
    return (nCommand & 0xF000) == 0xF000 ? AFX_IDS_SCSIZE + ((nCommand & 0x0FF0) >> 4) : 0;
}

}  // namespace

FrameWindow::FrameWindow(CWnd* pWnd) noexcept : SystemWindow(pWnd) {}

FrameWindow::~FrameWindow() {
    if (m_bFiltering) RemoveMessageFilter(*this);
    if (m_hAccel != nullptr) ::DestroyAcceleratorTable(m_hAccel);
}

bool FrameWindow::Create() {
    if (!RegisterFrameClass(&FrameWindow::WindowProc)) return false;
    HWND hWnd =
        ::CreateWindowExW(0, kFrameClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, ModuleInstance(), this);
    return hWnd != nullptr;
}

LRESULT CALLBACK FrameWindow::WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_NCCREATE) {
        auto* pThis = static_cast<FrameWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
        pThis->SetHandle(hWnd);
        BindWindow(hWnd, pThis);
    }
    auto* pThis = reinterpret_cast<FrameWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pThis == nullptr) return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    if (nMessage == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        UnbindWindow(hWnd);
        pThis->Detach();
        delete pThis;
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
    return pThis->OnMessage(nMessage, wParam, lParam);
}

LRESULT FrameWindow::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    // A message sent to the framework may end this window (and this
    // object): each case returns straight after it.
    HWND hWnd = Handle();
    switch (nMessage) {
    case WM_COMMAND: OnCommand(wParam, lParam); return 0;
    case WM_CLOSE:
        // The frame decides; the system never closes it alone.
        Send(WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        // The framework sends its own WM_DESTROY and lets go of the window
        // before it destroys it; a window still held was ended by the
        // system itself, which the frame must hear of.
        if (m_pWnd != nullptr) Send(WM_DESTROY, 0, 0);
        return 0;
    case WM_SIZE: RecalcLayout(); return 0;
    case WM_SETFOCUS:
        if (m_hClient != nullptr && ::IsWindowVisible(m_hClient)) {
            ::SetFocus(m_hClient);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) break;
        // A dialog closing, another program's change, a lock key pressed
        // elsewhere: whatever changed meanwhile shows when the frame is
        // active again.
        RequestIdleUpdate();
        // The view takes the focus at once. The default would give it to
        // the frame, whose WM_SETFOCUS hands it on: two changes of focus
        // where one does, and a click that activates the frame waits for
        // them.
        if (HIWORD(wParam) == 0 && m_hClient != nullptr && ::IsWindowVisible(m_hClient)) {
            ::SetFocus(m_hClient);
            return 0;
        }
        break;
    case WM_INITMENUPOPUP:
        if (!HIWORD(lParam)) OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
        return 0;
    case WM_MENUSELECT: OnMenuSelect(wParam, lParam); return 0;
    case WM_EXITMENULOOP:
        // The menu's own loop took the keys meanwhile, lock keys included.
        RequestIdleUpdate();
        if (FrameClient* pClient = Client()) pClient->ShowPrompt(AFX_IDS_IDLEMESSAGE);
        return 0;
    case WM_DPICHANGED: OnDpiChanged(*reinterpret_cast<const RECT*>(lParam)); return 0;
    case kIdleUpdateMessage:
        m_bIdleUpdatePending = false;
        if (FrameClient* pClient = Client()) pClient->OnIdle();
        return 0;
    default: break;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

void FrameWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only menus and accelerators send the frame commands; the toolbar's
    // buttons go through its bar window (RunCommand).
    if (lParam != 0) return;
    const UINT nID = LOWORD(wParam);
    if (HIWORD(wParam) == 1) {
        // An accelerator: the command runs only while its route enables it,
        // as the route says now, not as at the last idle moment.
        FrameClient* pClient = Client();
        if (pClient == nullptr || !pClient->QueryCommandState(nID).bEnabled) return;
    }
    RunCommand(nID);
}

void FrameWindow::RunCommand(UINT nID) {
    const WindowGuard guard(this);
    Send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    if (guard) RequestIdleUpdate();
}

void FrameWindow::RequestIdleUpdate() {
    if (m_bIdleUpdatePending || Handle() == nullptr) return;
    m_bIdleUpdatePending = ::PostMessageW(Handle(), kIdleUpdateMessage, 0, 0) != FALSE;
}

void FrameWindow::SetVisible(bool bShow) noexcept {
    ::ShowWindow(Handle(), bShow ? SW_SHOW : SW_HIDE);
    if (bShow) RecalcLayout();
}

bool FrameWindow::PaintIfPending() noexcept {
    const WindowGuard guard(this);
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!guard) return false;
    if (FrameClient* pClient = Client()) pClient->PaintActiveView();
    return true;
}

void FrameWindow::SetFirstSize(int cx, int cy) {
    HWND hWnd = Handle();
    const UINT nDpi = Dpi();
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    int nWidth = ::MulDiv(cx, static_cast<int>(nDpi), 96);
    int nHeight = ::MulDiv(cy, static_cast<int>(nDpi), 96);
    if (::GetMonitorInfoW(::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        nWidth = std::max(1, static_cast<int>(std::min<LONG>(nWidth, work.right - work.left)));
        nHeight = std::max(1, static_cast<int>(std::min<LONG>(nHeight, work.bottom - work.top)));
        rc.left = std::clamp<LONG>(rc.left, work.left, std::max<LONG>(work.left, work.right - nWidth));
        rc.top = std::clamp<LONG>(rc.top, work.top, std::max<LONG>(work.top, work.bottom - nHeight));
    }
    ::SetWindowPos(hWnd, nullptr, rc.left, rc.top, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool FrameWindow::AddItems(HMENU hMenu, std::span<const MenuItemTemplate> items, std::size_t& i) {
    while (i < items.size()) {
        const MenuItemTemplate& item = items[i++];
        const std::wstring text = Wide(item.text);
        const UINT uGrayed = (item.fItemFlags & MF_GRAYED) ? MF_GRAYED : 0;
        if (item.fItemFlags & MF_POPUP) {
            HMENU hPopup = ::CreatePopupMenu();
            if (hPopup == nullptr) return false;
            if (!::AppendMenuW(hMenu, MF_POPUP | MF_STRING | uGrayed, reinterpret_cast<UINT_PTR>(hPopup),
                               text.c_str())) {
                ::DestroyMenu(hPopup);
                return false;
            }
            if (!AddItems(hPopup, items, i)) return false;
        } else if (item.wID == 0 && item.text.empty()) {
            ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        } else {
            ::AppendMenuW(hMenu, MF_STRING | uGrayed, item.wID, text.c_str());
            m_items.push_back({item.wID, std::string(item.text)});
            if (IsRecentFile(item.wID) && m_hRecentMenu == nullptr) {
                m_hRecentMenu = hMenu;
                m_strRecentPlaceholder = text;
            }
        }
        if (item.fItemFlags & MF_END) return true;
    }
    return true;
}

void FrameWindow::InstallMenu(const MenuResource& menu) {
    HMENU hMenu = ::CreateMenu();
    if (hMenu == nullptr) return;
    m_items.clear();
    m_hRecentMenu = nullptr;
    // The item list is flat: each MF_POPUP item's own items follow it, up
    // to the one that carries MF_END; MF_END on a top-level item ends the
    // bar.
    std::size_t i = 0;
    if (!AddItems(hMenu, menu.items, i)) {
        ::DestroyMenu(hMenu);
        m_items.clear();
        m_hRecentMenu = nullptr;
        return;
    }
    HMENU hOld = m_hMenu;
    m_hMenu = hMenu;
    ::SetMenu(Handle(), hMenu);
    if (hOld != nullptr) ::DestroyMenu(hOld);
}

void FrameWindow::OnInitMenuPopup(HMENU hMenu) {
    if (hMenu == m_hRecentMenu) UpdateRecentFiles(hMenu);
    FrameClient* pClient = Client();
    if (pClient == nullptr) return;
    const int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; ++i) {
        const UINT nID = ::GetMenuItemID(hMenu, i);
        // Pop-ups (-1) keep what the resource says; separators have no
        // command; recent-file entries were set with the list.
        if (nID == static_cast<UINT>(-1) || nID == 0 || IsRecentFile(nID)) continue;
        const CommandState state = pClient->QueryCommandState(nID);
        ::EnableMenuItem(hMenu, static_cast<UINT>(i), MF_BYPOSITION | (state.bEnabled ? MF_ENABLED : MF_GRAYED));
        ::CheckMenuItem(hMenu, static_cast<UINT>(i), MF_BYPOSITION | (state.bChecked ? MF_CHECKED : MF_UNCHECKED));
    }
}

void FrameWindow::UpdateRecentFiles(HMENU hMenu) {
    // The entries go and come back at the first one's place, which is the
    // placeholder while the list is empty.
    int nFirst = -1;
    for (int i = ::GetMenuItemCount(hMenu); i-- > 0;) {
        if (!IsRecentFile(::GetMenuItemID(hMenu, i))) continue;
        ::DeleteMenu(hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        nFirst = i;
    }
    if (nFirst < 0) return;
    FrameClient* pClient = Client();
    const std::vector<std::string> paths = pClient ? pClient->RecentFiles() : std::vector<std::string>();
    if (paths.empty()) {
        // The placeholder stays grayed, whoever might handle its number.
        ::InsertMenuW(hMenu, static_cast<UINT>(nFirst), MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                      m_strRecentPlaceholder.c_str());
        return;
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const UINT nID = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        const bool bEnabled = pClient->QueryCommandState(nID).bEnabled;
        ::InsertMenuW(hMenu, static_cast<UINT>(nFirst) + static_cast<UINT>(i),
                      MF_BYPOSITION | MF_STRING | (bEnabled ? MF_ENABLED : MF_GRAYED), nID,
                      RecentFileText(static_cast<int>(i), paths).c_str());
    }
}

void FrameWindow::OnMenuSelect(WPARAM wParam, LPARAM lParam) {
    FrameClient* pClient = Client();
    if (pClient == nullptr) return;
    const UINT nItem = LOWORD(wParam);
    const UINT nFlags = HIWORD(wParam);
    if (nFlags == 0xFFFF && lParam == 0) {
        pClient->ShowPrompt(AFX_IDS_IDLEMESSAGE);
    } else if (nFlags & (MF_POPUP | MF_SEPARATOR)) {
        // A pop-up's own item has no prompt.
        pClient->ShowPrompt(0);
    } else if (nFlags & MF_SYSMENU) {
        pClient->ShowPrompt(SystemCommandPrompt(nItem));
    } else {
        pClient->ShowPrompt(nItem);
    }
}

std::string FrameWindow::MenuItemName(UINT nID) const {
    if (nID == 0) return {};
    for (const MenuItem& item : m_items) {
        if (item.nID == nID) return MenuAccessibleName(item.text);
    }
    return {};
}

void FrameWindow::InstallAccelerators(const AccelResource& accelerators) {
    std::vector<ACCEL> table;
    for (const AccelEntry& entry : accelerators.entries) {
        table.push_back({static_cast<BYTE>(entry.fVirt & (FVIRTKEY | FSHIFT | FCONTROL | FALT)), entry.key, entry.cmd});
        if (entry.fVirt & ACCEL_END) break;
    }
    if (m_hAccel != nullptr) ::DestroyAcceleratorTable(m_hAccel);
    m_hAccel = table.empty() ? nullptr : ::CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
    if (m_hAccel != nullptr && !m_bFiltering) {
        AddMessageFilter(*this);
        m_bFiltering = true;
    }
}

bool FrameWindow::OwnsWindow(HWND hWnd) const noexcept {
    if (hWnd == nullptr) return false;
    HWND hRoot = ::GetAncestor(hWnd, GA_ROOT);
    // A floating bar's window is owned by the frame.
    return hRoot == Handle() || (hRoot != nullptr && ::GetWindow(hRoot, GW_OWNER) == Handle() &&
                                 std::any_of(m_bars.begin(), m_bars.end(), [hRoot](const ToolBarWindow* pBar) {
                                     return pBar->FloatingWindow() == hRoot;
                                 }));
}

bool FrameWindow::PreTranslate(MSG& msg) noexcept {
    if (m_hAccel == nullptr || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || !OwnsWindow(msg.hwnd))
        return false;
    return ::TranslateAcceleratorW(Handle(), m_hAccel, &msg) != 0;
}

void FrameWindow::SetIcon(UINT nIDResource) {
    m_nIconResource = nIDResource;
    ApplyIcon();
}

void FrameWindow::ApplyIcon() {
    if (m_nIconResource == 0) return;
    const UINT nDpi = Dpi();
    HICON hBig = LoadIconResource(m_nIconResource, ::GetSystemMetricsForDpi(SM_CXICON, nDpi));
    HICON hSmall = LoadIconResource(m_nIconResource, ::GetSystemMetricsForDpi(SM_CXSMICON, nDpi));
    if (hBig == nullptr || hSmall == nullptr) return;
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hBig));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hSmall));
    // The class's too, for what asks the class rather than the window
    // (the icons are kept for the whole process).
    ::SetClassLongPtrW(Handle(), GCLP_HICON, reinterpret_cast<LONG_PTR>(hBig));
    ::SetClassLongPtrW(Handle(), GCLP_HICONSM, reinterpret_cast<LONG_PTR>(hSmall));
}

void FrameWindow::SetClientWindow(HWND hClient) {
    m_hClient = hClient;
    RecalcLayout();
}

void FrameWindow::DockBar(HWND hBar, DWORD dwSide, DWORD dwAllowed) {
    auto* pBar = dynamic_cast<ToolBarWindow*>(BoundWindow(hBar));
    if (pBar == nullptr || std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end()) return;
    pBar->SetAllowedSides(dwAllowed);
    pBar->Dock(dwSide);
}

void FrameWindow::AddBar(ToolBarWindow& bar) {
    if (std::find(m_bars.begin(), m_bars.end(), &bar) == m_bars.end()) m_bars.push_back(&bar);
    RecalcLayout();
}

void FrameWindow::RemoveBar(ToolBarWindow& bar) noexcept {
    std::erase(m_bars, &bar);
    RecalcLayout();
}

void FrameWindow::SetStatusBar(StatusBarWindow* pBar) noexcept {
    m_pStatusBar = pBar;
    RecalcLayout();
}

RECT FrameWindow::DockArea() const noexcept {
    RECT rc{};
    ::GetClientRect(Handle(), &rc);
    ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void FrameWindow::RecalcLayout() noexcept {
    HWND hWnd = Handle();
    if (hWnd == nullptr || ::IsIconic(hWnd)) return;
    RECT rcClient{};
    ::GetClientRect(hWnd, &rcClient);
    const int nStatus = m_pStatusBar != nullptr && m_pStatusBar->IsVisible() ? m_pStatusBar->Place() : 0;
    std::vector<ToolBarWindow*> docked;
    std::vector<DockedExtent> extents;
    for (ToolBarWindow* pBar : m_bars) {
        if (pBar->Side() == 0 || !pBar->IsVisible()) continue;
        docked.push_back(pBar);
        extents.push_back({pBar->Side(), pBar->Thickness()});
    }
    std::vector<RECT> rects(docked.size());
    RECT rcStatus{};
    RECT rcView{};
    LayOutFrame(rcClient, extents, nStatus, rects, rcStatus, rcView);
    HDWP hDefer = ::BeginDeferWindowPos(static_cast<int>(docked.size()) + 1);
    const auto place = [&hDefer](HWND hChild, const RECT& rc) {
        if (hDefer != nullptr)
            hDefer = ::DeferWindowPos(hDefer, hChild, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                                      SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (std::size_t i = 0; i < docked.size(); ++i) place(docked[i]->Handle(), rects[i]);
    if (m_hClient != nullptr && ::IsWindow(m_hClient)) place(m_hClient, rcView);
    if (hDefer != nullptr) ::EndDeferWindowPos(hDefer);
}

void FrameWindow::OnDpiChanged(const RECT& rcSuggested) {
    ::SetWindowPos(Handle(), nullptr, rcSuggested.left, rcSuggested.top, rcSuggested.right - rcSuggested.left,
                   rcSuggested.bottom - rcSuggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (ToolBarWindow* pBar : m_bars) pBar->OnDpiChanged();
    if (m_pStatusBar != nullptr) m_pStatusBar->OnDpiChanged();
    ApplyIcon();
    RecalcLayout();
}

namespace {

void InitBarControls() noexcept {
    static const bool s_bDone = [] {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)s_bDone;
}

template <class TWindow>
TWindow* Made(TWindow* pWindow) {
    if (pWindow != nullptr && !pWindow->Create()) {
        pWindow->Destroy();
        return nullptr;
    }
    return pWindow;
}

}  // namespace

FrameWindowHost* CreateFrameWindow(CWnd* pWnd) {
    InitBarControls();
    return Made(new (std::nothrow) FrameWindow(pWnd));
}

ToolBarHost* CreateToolBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) {
    auto* pFrame = dynamic_cast<FrameWindow*>(&frame);
    if (pFrame == nullptr) return nullptr;
    InitBarControls();
    return Made(new (std::nothrow) ToolBarWindow(pWnd, *pFrame, nID, dwCtrlStyle, dwStyle));
}

StatusBarHost* CreateStatusBar(CWnd* pWnd, FrameWindowHost& frame, UINT nID, DWORD dwStyle) {
    auto* pFrame = dynamic_cast<FrameWindow*>(&frame);
    if (pFrame == nullptr) return nullptr;
    InitBarControls();
    return Made(new (std::nothrow) StatusBarWindow(pWnd, *pFrame, nID, dwStyle));
}

}  // namespace platform::win32
