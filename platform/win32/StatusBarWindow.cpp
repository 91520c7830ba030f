/*
 * Wraps the system's status bar control as a child of the frame and divides its width into panes.
 * Create makes the control and subclasses it, so every WM_SIZE it gets also ends in SetParts. Pane
 * widths come from MeasurePanes, which must run before SetParts whenever the panes or the dpi
 * change. The object lives as long as its window: ControlProc deletes it on WM_NCDESTROY.
 */
#include "StatusBarWindow.h"

#include "FrameWindow.h"

#include <AfxRes.h>
#include <Resources.h>

#include <commctrl.h>

#include <algorithm>

namespace platform::win32 {

StatusBarWindow::StatusBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwStyle) noexcept
    : SystemWindow(pWnd), m_frame(frame), m_nID(nID), m_dwStyle(dwStyle) {}

StatusBarWindow::~StatusBarWindow() { m_frame.SetStatusBar(nullptr); }

// On false no window is left and the handle is null again. The frame hears of the bar only once
// everything has succeeded.
bool StatusBarWindow::Create() {
    // Of the style passed in only WS_VISIBLE is taken over; the size grip is there in any case.
    const DWORD dwStyle = WS_CHILD | SBARS_SIZEGRIP | ((m_dwStyle & WS_VISIBLE) ? WS_VISIBLE : 0);
    HWND hWnd = ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, dwStyle, 0, 0, 0, 0, m_frame.Handle(),
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(m_nID)), ModuleInstance(), nullptr);
    if (hWnd == nullptr) return false;
    SetHandle(hWnd);
    BindWindow(hWnd, this);
    m_pControlProc = SubclassControl(hWnd, &StatusBarWindow::ControlProc, this);
    if (m_pControlProc == nullptr) {
        UnbindWindow(hWnd);
        ::DestroyWindow(hWnd);
        SetHandle(nullptr);
        return false;
    }
    m_frame.SetStatusBar(this);
    return true;
}

LRESULT CALLBACK StatusBarWindow::ControlProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    auto* pThis = ControlOwner<StatusBarWindow>(hWnd);
    // Copied out first because the WM_NCDESTROY case still calls the control's procedure after the
    // object is deleted.
    const WNDPROC pControlProc = pThis->m_pControlProc;
    switch (nMessage) {
    case WM_SIZE: {
        // The control takes its new size first, since SetParts divides the client width it then
        // has.
        const LRESULT result = ::CallWindowProcW(pControlProc, hWnd, nMessage, wParam, lParam);
        pThis->SetParts();
        return result;
    }
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pControlProc));
        UnbindWindow(hWnd);
        pThis->Detach();
        delete pThis;
        return ::CallWindowProcW(pControlProc, hWnd, nMessage, wParam, lParam);
    default: return ::CallWindowProcW(pControlProc, hWnd, nMessage, wParam, lParam);
    }
}

// Replaces all panes and blanks their text. The texts go last because a part must exist in the
// control before it can take one.
void StatusBarWindow::SetPanes(const std::vector<UINT>& ids) {
    m_panes.clear();
    for (UINT nID : ids) m_panes.push_back({nID, {}, 0, false});
    MeasurePanes();
    SetParts();
    for (int i = 0; i < PaneCount(); ++i)
        ::SendMessageW(Handle(), SB_SETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(L""));
}

void StatusBarWindow::MeasurePanes() {
    HWND hWnd = Handle();
    HDC hDC = ::GetDC(hWnd);
    // Without a device context the widths stay as they were, 0 for panes just set.
    if (hDC == nullptr) return;
    auto hFont = reinterpret_cast<HFONT>(::SendMessageW(hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ hOld =
        ::SelectObject(hDC, hFont != nullptr ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    // Room for the pane's sunken border and some air either side, which
    // grow with the dpi as the text does.
    const int nMargin = ::MulDiv(12, static_cast<int>(Dpi()), 96);
    for (Pane& pane : m_panes) {
        if (pane.nID == ID_SEPARATOR) continue;
        // As wide as the text it shows when on, so that switching it never
        // moves the other panes.
        const std::wstring text = Wide(AfxLoadString(pane.nID));
        SIZE extent{};
        ::GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &extent);
        pane.nWidth = extent.cx + nMargin;
    }
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hWnd, hDC);
}

// Turns pane widths into the running right edges that SB_SETPARTS expects. With 200 pixels of
// client width, a grip of 17 and panes stretching, 50 and 30, the rest is 103 and the edges are
// 103, 153 and 183.
void StatusBarWindow::SetParts() noexcept {
    if (m_panes.empty()) return;
    RECT rc{};
    ::GetClientRect(Handle(), &rc);
    // The size grip takes the corner right of the last pane.
    HWND hParent = ::GetParent(Handle());
    // A maximized frame cannot be sized by its corner, so no room is kept for the grip then.
    const bool bGrip = (::GetWindowLongW(Handle(), GWL_STYLE) & SBARS_SIZEGRIP) && !::IsZoomed(hParent);
    const int nGrip = bGrip ? ::GetSystemMetricsForDpi(SM_CXVSCROLL, Dpi()) : 0;
    int nFixed = 0;
    int nStretching = 0;
    for (const Pane& pane : m_panes) {
        if (pane.nID == ID_SEPARATOR) ++nStretching;
        else nFixed += pane.nWidth;
    }
    // On a bar too narrow for the fixed panes the stretching ones shrink to nothing instead of
    // going negative.
    const int nRest = std::max(0, static_cast<int>(rc.right) - nGrip - nFixed);
    std::vector<int> edges;
    int nRight = 0;
    int nShare = 0;
    for (const Pane& pane : m_panes) {
        if (pane.nID == ID_SEPARATOR) {
            // The last stretching pane takes what rounding leaves.
            ++nShare;
            // The division is reached only for a stretching pane, so nStretching is at least 1. A
            // rest of 100 among three gives 33, 33 and 34.
            nRight += nShare == nStretching ? nRest - nRest / nStretching * (nStretching - 1) : nRest / nStretching;
        } else {
            nRight += pane.nWidth;
        }
        edges.push_back(nRight);
    }
    ::SendMessageW(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

// The message sent here passes through ControlProc, so the panes are spread anew as well. The
// height is read only afterwards.
int StatusBarWindow::Place() noexcept {
    // The control sizes and places itself along its parent's bottom edge.
    ::SendMessageW(Handle(), WM_SIZE, 0, 0);
    RECT rc{};
    ::GetWindowRect(Handle(), &rc);
    return rc.bottom - rc.top;
}

UINT StatusBarWindow::PaneID(int nIndex) const noexcept {
    return nIndex >= 0 && nIndex < PaneCount() ? m_panes[static_cast<std::size_t>(nIndex)].nID : 0;
}

void StatusBarWindow::SetPaneText(int nIndex, std::string_view text) {
    if (nIndex < 0 || nIndex >= PaneCount()) return;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    // The text is kept without the tab, so PaneText gives back just what was set.
    pane.text = std::string(text);
    // A tab first centres the text: the indicators show theirs in the middle.
    const std::wstring shown = (pane.nID != ID_SEPARATOR ? L"\t" : L"") + Wide(text);
    ::SendMessageW(Handle(), SB_SETTEXTW, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(shown.c_str()));
}

std::string StatusBarWindow::PaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < PaneCount() ? m_panes[static_cast<std::size_t>(nIndex)].text : std::string();
}

// Only records the state; what the pane shows changes through SetPaneText alone.
void StatusBarWindow::SetIndicatorState(int nIndex, bool bOn) {
    if (nIndex >= 0 && nIndex < PaneCount()) m_panes[static_cast<std::size_t>(nIndex)].bOn = bOn;
}

bool StatusBarWindow::IndicatorState(int nIndex) const noexcept {
    return nIndex >= 0 && nIndex < PaneCount() && m_panes[static_cast<std::size_t>(nIndex)].bOn;
}

// Widths first: SetParts works from the stored ones and would otherwise spread the panes by the
// old dpi.
void StatusBarWindow::OnDpiChanged() {
    MeasurePanes();
    SetParts();
}

void StatusBarWindow::SetVisible(bool bShow) noexcept {
    ::ShowWindow(Handle(), bShow ? SW_SHOWNA : SW_HIDE);
    m_frame.RecalcLayout();
}

UINT StatusBarWindow::Dpi() const noexcept { return m_frame.Dpi(); }

}  // namespace platform::win32
