/*
 * Runs a tool bar that docks at a side of the frame or floats in a small window of its own. A bar
 * window holds the system's toolbar control and receives its commands and notifications; it is a
 * child of the frame while docked and of the floating window otherwise, and m_hFloat tells which.
 * Gripper drags, caption moves and double clicks all end in Dock or Float, which change the
 * parent, the orientation and the size. Every rebuild of the buttons passes through SetButtons or
 * SetVertical, with m_items mirroring what the control holds. The object is deleted when the bar
 * window gets WM_NCDESTROY, so the floating window must be cut loose from it before either goes.
 */
#include "ToolBarWindow.h"

#include "DockLayout.h"
#include "FrameWindow.h"
#include "ResourceImages.h"

#include <AfxRes.h>
#include <Resources.h>

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform::win32 {

namespace {

constexpr wchar_t kBarClass[] = L"KestrovaToolBar";
constexpr wchar_t kFloatClass[] = L"KestrovaFloatingBar";
// The face colour of the bitmap's buttons, which shows the bar's own.
constexpr COLORREF kButtonFace = RGB(192, 192, 192);

// Registers both classes on the first call only. Later calls return that first result, a failure
// included, and ignore their arguments.
bool RegisterBarClasses(WNDPROC pBarProc, WNDPROC pFloatProc) {
    static const bool s_bRegistered = [=] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Without this style the bar would get no WM_LBUTTONDBLCLK, and a double click on the
        // gripper would not float it.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = pBarProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kBarClass;
        if (::RegisterClassExW(&wc) == 0) return false;
        wc.lpfnWndProc = pFloatProc;
        wc.lpszClassName = kFloatClass;
        return ::RegisterClassExW(&wc) != 0;
    }();
    return s_bRegistered;
}

// MulDiv rounds to the nearest pixel: 9 at 144 dpi is 13.5 and gives 14.
int Scaled(int n, UINT nDpi) noexcept { return ::MulDiv(n, static_cast<int>(nDpi), 96); }

// The disabled picture: each pixel's grey two thirds of the way towards
// the bar's face, so that it stays legible with less contrast than the
// enabled one; the button face stays as it is, for the mask.
HBITMAP GrayedCopy(HBITMAP hBitmap) {
    DIBSECTION dib{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section. The loop below reads pixels as
    // DWORDs, so any depth but 32 bits is refused as well.
    if (::GetObjectW(hBitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBitsPixel != 32) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader = dib.dsBmih;
    // A negative height makes the copy top-down like the strip from LoadBitmapResource, so index i
    // means the same pixel in both. The absolute value comes first because the source's height may
    // be given with either sign.
    info.bmiHeader.biHeight = -std::abs(dib.dsBmih.biHeight);
    void* pBits = nullptr;
    HBITMAP hCopy = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hCopy == nullptr) return nullptr;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const auto* pFrom = static_cast<const DWORD*>(dib.dsBm.bmBits);
    auto* pTo = static_cast<DWORD*>(pBits);
    const std::size_t nPixels =
        static_cast<std::size_t>(dib.dsBm.bmWidth) * static_cast<std::size_t>(dib.dsBm.bmHeight);
    // The same colour as kButtonFace. Its three channels are equal, so the opposite byte orders of
    // DIB pixels and COLORREF make no difference.
    const DWORD dwFace = 0xC0C0C0;
    for (std::size_t i = 0; i < nPixels; ++i) {
        // The top byte is not part of the colour and would spoil the comparison with the face.
        const DWORD dw = pFrom[i] & 0xFFFFFF;
        if (dw == dwFace) {
            pTo[i] = dw;
            continue;
        }
        // The weights 11, 16 and 5 add up to 32, so white stays 255 while pure red becomes 2805 /
        // 32 = 87.
        const int nGray = (static_cast<int>((dw >> 16) & 0xFF) * 11 + static_cast<int>((dw >> 8) & 0xFF) * 16 +
                           static_cast<int>(dw & 0xFF) * 5) /
                          32;
        // With a face channel of 240, black becomes 160 and white 245.
        const auto towards = [nGray](int nFace) { return static_cast<DWORD>((2 * nFace + nGray) / 3); };
        // A DIB pixel holds red in its high byte, a COLORREF in its low one, hence the channels
        // are put together one by one.
        DWORD dwGray = (towards(GetRValue(face)) << 16) | (towards(GetGValue(face)) << 8) | towards(GetBValue(face));
        // Never the mask colour itself, which would turn the pixel clear.
        if (dwGray == dwFace) dwGray = 0xC1C1C1;
        pTo[i] = dwGray;
    }
    ::GdiFlush();
    return hCopy;
}

// Makes a list in which the button face colour is transparent. The caller owns the list and still
// owns the bitmap, whose pixels the call may change; null when either step fails.
HIMAGELIST MaskedImageList(HBITMAP hBitmap, int cx, int cy, int nCount) {
    HIMAGELIST hList = ::ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, nCount, 0);
    if (hList != nullptr && ::ImageList_AddMasked(hList, hBitmap, kButtonFace) < 0) {
        ::ImageList_Destroy(hList);
        hList = nullptr;
    }
    return hList;
}

}  // namespace

// Of several side bits the first in the order top, bottom, left, right wins, and with none the bar
// starts at the top.
ToolBarWindow::ToolBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) noexcept
    : SystemWindow(pWnd), m_frame(frame), m_nID(nID), m_dwCtrlStyle(dwCtrlStyle), m_dwStyle(dwStyle) {
    m_dwSide = CBRS_ALIGN_TOP;
    for (DWORD dwSide : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
        if (dwStyle & dwSide) {
            m_dwSide = dwSide;
            break;
        }
    }
    // The side a double click on the floating caption returns to; Dock updates it, Float leaves it
    // alone.
    m_dwLastSide = m_dwSide;
}

// The control does not own its image lists, so they are freed here. By the bar's WM_NCDESTROY its
// child control is already destroyed and no longer uses them.
ToolBarWindow::~ToolBarWindow() {
    m_frame.RemoveBar(*this);
    if (m_hImages != nullptr) ::ImageList_Destroy(m_hImages);
    if (m_hDisabledImages != nullptr) ::ImageList_Destroy(m_hDisabledImages);
}

bool ToolBarWindow::Create() {
    if (!RegisterBarClasses(&ToolBarWindow::BarProc, &ToolBarWindow::FloatProc)) return false;
    m_bShown = (m_dwStyle & WS_VISIBLE) != 0;
    // Passing this lets BarProc tie the window to the object during WM_NCCREATE, so Handle() is
    // valid before the call returns.
    HWND hWnd = ::CreateWindowExW(0, kBarClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | (m_bShown ? WS_VISIBLE : 0), 0, 0,
                                  0, 0, m_frame.Handle(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(m_nID)),
                                  ModuleInstance(), this);
    if (hWnd == nullptr) return false;
    // The CCS styles keep the control from placing and sizing itself along its parent's edge,
    // which would fight PlaceToolBar.
    const DWORD dwToolStyle = WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER |
                              TBSTYLE_TOOLTIPS | ((m_dwCtrlStyle & TBSTYLE_FLAT) ? TBSTYLE_FLAT : 0);
    m_hToolBar = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, dwToolStyle, 0, 0, 0, 0, hWnd, nullptr,
                                   ModuleInstance(), nullptr);
    if (m_hToolBar == nullptr) return false;
    ::SendMessageW(m_hToolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    m_pControlProc = SubclassControl(m_hToolBar, &ToolBarWindow::ControlProc, this);
    if (m_pControlProc == nullptr) return false;
    // The bar window's text is where the title is kept; Float copies it to the caption.
    SetTitle(AfxLoadString(AFX_IDS_APP_TITLE));
    // The orientation is settled before the frame learns of the bar, so the thickness it can ask
    // for is already the right one.
    SetVertical(m_dwSide == CBRS_ALIGN_LEFT || m_dwSide == CBRS_ALIGN_RIGHT);
    m_frame.AddBar(*this);
    return true;
}

// Finds the object through the window's user data, set at WM_NCCREATE and cleared at WM_NCDESTROY.
// Messages outside that span get the default treatment.
LRESULT CALLBACK ToolBarWindow::BarProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_NCCREATE) {
        auto* pThis = static_cast<ToolBarWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
        pThis->SetHandle(hWnd);
        BindWindow(hWnd, pThis);
    }
    auto* pThis = reinterpret_cast<ToolBarWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pThis == nullptr) return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    // The last message the window gets, and the one place where an object with a window is
    // deleted. After the delete only the local values may be used.
    if (nMessage == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        UnbindWindow(hWnd);
        if (pThis->m_hFloat != nullptr) {
            // Its floating window goes with it, once this is done with.
            ::SetWindowLongPtrW(pThis->m_hFloat, GWLP_USERDATA, 0);
            ::PostMessageW(pThis->m_hFloat, WM_CLOSE, 0, 0);
        }
        pThis->Detach();
        delete pThis;
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
    return pThis->OnBarMessage(nMessage, wParam, lParam);
}

// Here too the user data points to the bar object. Whoever separates the two clears it first, and
// from then on the window only waits for a WM_CLOSE to destroy itself.
LRESULT CALLBACK ToolBarWindow::FloatProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_NCCREATE) {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* pThis = reinterpret_cast<ToolBarWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pThis == nullptr) {
        // Its bar is gone: nothing to keep it for.
        if (nMessage == WM_CLOSE) {
            ::DestroyWindow(hWnd);
            return 0;
        }
        return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }
    if (nMessage == WM_DESTROY) {
        // Its owner frame going: the bar goes with it, the window first.
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        // The bar, a child of this window, is destroyed next. With m_hFloat null its WM_NCDESTROY
        // posts nothing to a window already on its way out.
        pThis->m_hFloat = nullptr;
        return 0;
    }
    return pThis->OnFloatMessage(hWnd, nMessage, wParam, lParam);
}

LRESULT ToolBarWindow::OnBarMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    HWND hWnd = Handle();
    switch (nMessage) {
    case WM_COMMAND:
        // The null check matters because commands from menus and accelerators carry a zero lParam,
        // which would match a control not yet created.
        if (reinterpret_cast<HWND>(lParam) == m_hToolBar && m_hToolBar != nullptr) {
            // The frame may end this bar; nothing of it is touched after.
            m_frame.RunCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SIZE: PlaceToolBar(); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC hDC = ::BeginPaint(hWnd, &ps);
        // The rectangle is empty while the bar floats or has no gripper, and then no ridge is
        // drawn.
        if (RECT rc = GripperRect(); rc.right > rc.left) {
            // Two raised ridges along the leading edge, as classic bars draw
            // their grippers.
            const int nRidge = std::max(3, Scaled(3, Dpi()));
            // At 96 dpi a horizontal bar's gripper is 9 wide and a ridge 3, so the ridges span 1
            // to 4 and 4 to 7.
            for (int i = 0; i < 2; ++i) {
                RECT ridge = rc;
                if (m_bVertical) {
                    ridge.top = rc.top + (rc.bottom - rc.top) / 2 - nRidge + i * nRidge;
                    ridge.bottom = ridge.top + nRidge;
                } else {
                    ridge.left = rc.left + (rc.right - rc.left) / 2 - nRidge + i * nRidge;
                    ridge.right = ridge.left + nRidge;
                }
                ::DrawEdge(hDC, &ridge, BDR_RAISEDINNER, BF_RECT);
            }
        }
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        // The toolbar control passes its own WM_SETCURSOR up here as well; only the bar's bare
        // client area counts.
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == hWnd) {
            POINT pt{};
            ::GetCursorPos(&pt);
            ::ScreenToClient(hWnd, &pt);
            const RECT rc = GripperRect();
            if (::PtInRect(&rc, pt)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
                // TRUE ends the handling, so the default does not put the class's arrow back.
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT rc = GripperRect();
        if (::PtInRect(&rc, pt)) {
            m_bPressed = true;
            m_bDragging = false;
            // Kept in screen coordinates, like the outline drawn and the place floated to. The
            // capture taken below keeps the moves coming when the pointer leaves the bar.
            m_ptPressed = pt;
            ::ClientToScreen(hWnd, &m_ptPressed);
            ::SetCapture(hWnd);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_bPressed) {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ClientToScreen(hWnd, &pt);
            // Up to the system's drag distance it is still a click: with a distance of 4, a move
            // of 5 starts the drag. Once started it goes on even if the pointer comes back.
            if (!m_bDragging && (std::abs(pt.x - m_ptPressed.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                                 std::abs(pt.y - m_ptPressed.y) > ::GetSystemMetrics(SM_CYDRAG)))
                m_bDragging = true;
            if (m_bDragging) DrawDragFrame(pt);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_bPressed) {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ClientToScreen(hWnd, &pt);
            EndDrag(true, pt);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the drag is given up without a drop. EndDrag's own
        // ReleaseCapture also lands here, but m_bPressed is false by then.
        if (m_bPressed) EndDrag(false, {});
        return 0;
    case WM_LBUTTONDBLCLK: {
        // Docked, the gripper floats the bar where it is.
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT rc = GripperRect();
        // A floating bar has an empty gripper rectangle, so this acts on docked bars only.
        if (::PtInRect(&rc, pt)) {
            RECT rcBar{};
            ::GetWindowRect(hWnd, &rcBar);
            Float({rcBar.left, rcBar.top});
        }
        return 0;
    }
    default: break;
    }
    return ::DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// Dock destroys the floating window, so the cases that can lead to it return at once and never
// pass the dead handle on to the default procedure.
LRESULT ToolBarWindow::OnFloatMessage(HWND hFloat, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    switch (nMessage) {
    case WM_CLOSE:
        // Closing the floating window hides the bar; the View menu shows it
        // there again.
        SetVisible(false);
        m_frame.RequestIdleUpdate();
        // Returning without the default keeps the window alive, merely hidden, for SetVisible to
        // show again.
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) {
            Dock(m_dwLastSide);
            return 0;
        }
        break;
    case WM_EXITSIZEMOVE:
        // Moved by its caption near a side of the frame: docks there.
        DockAtCursorOrStay();
        return 0;
    default: break;
    }
    return ::DefWindowProcW(hFloat, nMessage, wParam, lParam);
}

// Takes hot-item changes from the toolbar and text requests from its tooltip, which is a window of
// its own and so fails the first test.
LRESULT ToolBarWindow::OnNotify(const NMHDR& header) {
    if (header.hwndFrom == m_hToolBar) {
        if (header.code == TBN_HOTITEMCHANGE && m_bFlyBy) {
            const auto& hot = reinterpret_cast<const NMTBHOTITEM&>(header);
            // Separators are added with command 0, so an item without an id counts as leaving too.
            const bool bLeaving = (hot.dwFlags & HICF_LEAVING) || hot.idNew == 0;
            ShowPrompt(bLeaving ? 0 : static_cast<UINT>(hot.idNew));
        }
        return 0;
    }
    if (header.code == TTN_GETDISPINFOW) {
        auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
        const auto it = m_bTips ? m_tips.find(static_cast<UINT>(header.idFrom)) : m_tips.end();
        // The pointer leads into m_tips and holds until SetButtons clears the map, so the tooltip
        // needs no copy.
        info.lpszText = const_cast<wchar_t*>(it != m_tips.end() ? it->second.c_str() : L"");
        info.hinst = nullptr;
    }
    return 0;
}

// Shows the prompt of command nID, or the idle message for 0. m_nPrompt remembers the last one, so
// repeated notices for one button reach the frame's client once.
void ToolBarWindow::ShowPrompt(UINT nID) {
    if (nID == m_nPrompt) return;
    m_nPrompt = nID;
    if (FrameClient* pClient = m_frame.Client()) pClient->ShowPrompt(nID != 0 ? nID : AFX_IDS_IDLEMESSAGE);
}

LRESULT CALLBACK ToolBarWindow::ControlProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    auto* pThis = ControlOwner<ToolBarWindow>(hWnd);
    const WNDPROC pControlProc = pThis->m_pControlProc;
    // Wine 8.0's toolbar tells no hot-item change when the pointer leaves
    // it for outside the frame (TBN_HOTITEMCHANGE with HICF_LEAVING comes
    // only when it moves on to another window of ours): the prompt goes
    // when the control hears that the pointer left. Without this,
    // KestrovaWineE2eTest's ToolBarHoverTest fails its "out of the window"
    // case.
    if (nMessage == WM_MOUSELEAVE) {
        // The control goes first. If it reports the change itself, the ShowPrompt(0) that follows
        // finds nothing new and returns.
        const LRESULT result = ::CallWindowProcW(pControlProc, hWnd, nMessage, wParam, lParam);
        pThis->ShowPrompt(0);
        return result;
    }
    // Only the procedure is put back. The object belongs to the bar window, which outlives this
    // child and deletes it in BarProc.
    if (nMessage == WM_NCDESTROY) ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pControlProc));
    return ::CallWindowProcW(pControlProc, hWnd, nMessage, wParam, lParam);
}

// Zero while floating, where the caption does the gripper's work. Dock and Float must therefore
// set m_hFloat before anything is measured.
int ToolBarWindow::Gripper() const noexcept {
    return (m_dwStyle & CBRS_GRIPPER) && m_hFloat == nullptr ? Scaled(9, Dpi()) : 0;
}

int ToolBarWindow::Padding() const noexcept { return Scaled(2, Dpi()); }

RECT ToolBarWindow::GripperRect() const noexcept {
    RECT rc{};
    ::GetClientRect(Handle(), &rc);
    const int nGripper = Gripper();
    // The gripper lies at the leading edge: the top of a vertical bar, the left of a horizontal
    // one.
    if (m_bVertical) rc.bottom = rc.top + nGripper;
    else rc.right = rc.left + nGripper;
    // Cleared outright, because shrinking a rectangle without width would leave odd edges where
    // callers test for an empty one.
    if (nGripper == 0) rc = {};
    else ::InflateRect(&rc, m_bVertical ? -Padding() : 0, m_bVertical ? 0 : -Padding());
    return rc;
}

// The far corner of all buttons as the control has laid them out, measured from its origin; 0 by 0
// without buttons.
SIZE ToolBarWindow::ContentSize() const noexcept {
    RECT all{};
    const int nCount = ItemCount();
    for (int i = 0; i < nCount; ++i) {
        RECT rc{};
        if (::SendMessageW(m_hToolBar, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&rc)))
            ::UnionRect(&all, &all, &rc);
    }
    return {all.right, all.bottom};
}

// At 96 dpi, horizontal content of 200 by 22 with a gripper makes 213 by 26: 2 pixels of padding
// on each side and 9 for the gripper along the length.
SIZE ToolBarWindow::BarSize() const noexcept {
    const SIZE content = ContentSize();
    const int nPad = Padding();
    const int nGripper = Gripper();
    if (m_bVertical) return {content.cx + 2 * nPad, content.cy + 2 * nPad + nGripper};
    return {content.cx + 2 * nPad + nGripper, content.cy + 2 * nPad};
}

// The extent across the docked side: the width at the left or right, the height at the top or
// bottom.
int ToolBarWindow::Thickness() const noexcept {
    const SIZE size = BarSize();
    return m_bVertical ? size.cx : size.cy;
}

void ToolBarWindow::PlaceToolBar() noexcept {
    // The bar's first WM_SIZE can come during Create, before the control exists.
    if (m_hToolBar == nullptr) return;
    const SIZE content = ContentSize();
    const int nPad = Padding();
    const int nGripper = Gripper();
    RECT rc{};
    ::GetClientRect(Handle(), &rc);
    const int x = nPad + (m_bVertical ? 0 : nGripper);
    const int y = nPad + (m_bVertical ? nGripper : 0);
    // The control takes the length the bar has, so that buttons beyond a
    // short frame's edge are cut off there, not drawn over the corner.
    const int cx = m_bVertical ? content.cx : std::max(0, static_cast<int>(rc.right) - x - nPad);
    const int cy = m_bVertical ? std::max(0, static_cast<int>(rc.bottom) - y - nPad) : content.cy;
    ::SetWindowPos(m_hToolBar, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

// Also called with the orientation unchanged, by SetButtons and OnDpiChanged, to have the buttons
// wrapped and laid out again.
void ToolBarWindow::SetVertical(bool bVertical) {
    m_bVertical = bVertical;
    if (m_hToolBar == nullptr) return;
    LONG_PTR style = ::GetWindowLongPtrW(m_hToolBar, GWL_STYLE);
    style = bVertical ? (style | CCS_VERT) : (style & ~static_cast<LONG_PTR>(CCS_VERT));
    ::SetWindowLongPtrW(m_hToolBar, GWL_STYLE, style);
    // On the sides one button a row: each ends its row. The buttons are
    // added again, which lays the bar out anew with their states kept.
    std::vector<TBBUTTON> buttons(static_cast<std::size_t>(ItemCount()));
    // Read back from the control, so a button that EnableItem disabled returns disabled and still
    // agrees with m_items.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        ::SendMessageW(m_hToolBar, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&buttons[i]));
        buttons[i].fsState = bVertical ? static_cast<BYTE>(buttons[i].fsState | TBSTATE_WRAP)
                                       : static_cast<BYTE>(buttons[i].fsState & ~TBSTATE_WRAP);
    }
    while (::SendMessageW(m_hToolBar, TB_BUTTONCOUNT, 0, 0) > 0) ::SendMessageW(m_hToolBar, TB_DELETEBUTTON, 0, 0);
    if (!buttons.empty())
        ::SendMessageW(m_hToolBar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    // The layout may have changed the content size, so the control is fitted to it again.
    PlaceToolBar();
}

// Makes both image lists for the current dpi. On failure the control keeps the lists it has.
// Callers add the buttons after this, so that they take on the new picture size.
void ToolBarWindow::BuildImages() {
    if (m_nIDBitmap == 0) return;
    const int nScale = PictureScale(Dpi());
    int cxStrip = 0;
    int cyStrip = 0;
    HBITMAP hStrip = LoadBitmapResource(m_nIDBitmap, nScale, cxStrip, cyStrip);
    if (hStrip == nullptr) return;
    const int cx = m_cxImage * nScale;
    const int cy = m_cyImage * nScale;
    // The strip is already enlarged, so it is divided by the enlarged width: 320 pixels at scale 2
    // with pictures 16 wide give 10 images.
    const int nImages = cx > 0 ? cxStrip / cx : 0;
    // Grayed first: adding a bitmap to a masked list turns its mask colour
    // black.
    HBITMAP hGrayed = GrayedCopy(hStrip);
    HIMAGELIST hImages = MaskedImageList(hStrip, cx, cy, nImages);
    // A failed grey copy costs only the disabled pictures; the bar is still built with a null list
    // for them.
    HIMAGELIST hDisabled = hGrayed != nullptr ? MaskedImageList(hGrayed, cx, cy, nImages) : nullptr;
    if (hGrayed != nullptr) ::DeleteObject(hGrayed);
    ::DeleteObject(hStrip);
    if (hImages == nullptr) {
        if (hDisabled != nullptr) ::ImageList_Destroy(hDisabled);
        return;
    }
    ::SendMessageW(m_hToolBar, TB_SETBITMAPSIZE, 0, MAKELPARAM(cx, cy));
    ::SendMessageW(m_hToolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(hImages));
    ::SendMessageW(m_hToolBar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(hDisabled));
    // The old lists go only now that the control has been given the new ones, since it draws from
    // them without owning them.
    if (m_hImages != nullptr) ::ImageList_Destroy(m_hImages);
    if (m_hDisabledImages != nullptr) ::ImageList_Destroy(m_hDisabledImages);
    m_hImages = hImages;
    m_hDisabledImages = hDisabled;
}

// Replaces all buttons; an id of 0 stands for a separator. The checks come before any change, so
// false leaves the bar as it was.
bool ToolBarWindow::SetButtons(const std::vector<UINT>& ids, UINT nIDBitmap, int cx, int cy, bool bTips, bool bFlyBy) {
    if (m_hToolBar == nullptr || cx <= 0 || cy <= 0) return false;
    // The bitmap's own size, checked at 96 dpi.
    int cxStrip = 0;
    int cyStrip = 0;
    HBITMAP hStrip = LoadBitmapResource(nIDBitmap, 1, cxStrip, cyStrip);
    if (hStrip == nullptr) return false;
    ::DeleteObject(hStrip);
    const auto nButtons = std::count_if(ids.begin(), ids.end(), [](UINT nID) { return nID != 0; });
    // Separators need no picture: five ids with one 0 and pictures 16 wide ask for a strip at
    // least 64 wide.
    if (cyStrip < cy || cxStrip < nButtons * cx) return false;
    m_nIDBitmap = nIDBitmap;
    m_cxImage = cx;
    m_cyImage = cy;
    m_bTips = bTips;
    m_bFlyBy = bFlyBy;
    while (::SendMessageW(m_hToolBar, TB_BUTTONCOUNT, 0, 0) > 0) ::SendMessageW(m_hToolBar, TB_DELETEBUTTON, 0, 0);
    BuildImages();
    m_tips.clear();
    m_items.clear();
    std::vector<TBBUTTON> buttons;
    // Counts pictures, not ids. For the ids 10, 0, 11 the two buttons take pictures 0 and 1.
    int nSlot = 0;
    for (UINT nID : ids) {
        TBBUTTON button{};
        button.iString = -1;
        if (nID == 0) {
            button.fsStyle = BTNS_SEP;
        } else {
            button.iBitmap = nSlot++;
            button.idCommand = static_cast<int>(nID);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON;
            const std::string_view text = AfxLoadString(nID);
            // In the command's string the tip follows the first line break. Without one the button
            // gets no entry in m_tips.
            const std::size_t nBreak = text.find('\n');
            if (nBreak != std::string_view::npos) m_tips[nID] = Wide(text.substr(nBreak + 1));
        }
        buttons.push_back(button);
    }
    if (!buttons.empty() &&
        ::SendMessageW(m_hToolBar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()))) {
        // Filled only when the control took the buttons, separators included, so an index means
        // the same item in both.
        for (const TBBUTTON& button : buttons) m_items.push_back({static_cast<UINT>(button.idCommand), true});
    }
    // The buttons were added without the wrap state a vertical bar needs; SetVertical adds them
    // again with it.
    if (m_bVertical) SetVertical(true);
    PlaceToolBar();
    m_frame.RecalcLayout();
    return true;
}

int ToolBarWindow::ItemCount() const noexcept { return static_cast<int>(m_items.size()); }

// 0 means a separator as well as an index out of range, so EnableItem can refuse both with one
// test.
UINT ToolBarWindow::ItemID(int nIndex) const noexcept {
    return nIndex >= 0 && nIndex < ItemCount() ? m_items[static_cast<std::size_t>(nIndex)].nID : 0;
}

void ToolBarWindow::EnableItem(int nIndex, bool bEnabled) noexcept {
    if (ItemID(nIndex) == 0) return;
    // Every idle moment asks; only a change goes to the control (and
    // repaints).
    Item& item = m_items[static_cast<std::size_t>(nIndex)];
    if (item.bEnabled == bEnabled) return;
    item.bEnabled = bEnabled;
    ::SendMessageW(m_hToolBar, TB_ENABLEBUTTON, item.nID, MAKELPARAM(bEnabled ? TRUE : FALSE, 0));
}

void ToolBarWindow::SetTitle(std::string_view title) {
    const std::wstring text = Wide(title);
    ::SetWindowTextW(Handle(), text.c_str());
    if (m_hFloat != nullptr) ::SetWindowTextW(m_hFloat, text.c_str());
}

// Only a docked bar takes room from the frame, so a floating one is hidden or shown along with its
// window and needs no new layout.
void ToolBarWindow::SetVisible(bool bShow) noexcept {
    if (m_bShown == bShow) return;
    m_bShown = bShow;
    ::ShowWindow(Handle(), bShow ? SW_SHOWNA : SW_HIDE);
    if (m_hFloat != nullptr) ::ShowWindow(m_hFloat, bShow ? SW_SHOWNA : SW_HIDE);
    else m_frame.RecalcLayout();
}

bool ToolBarWindow::IsVisible() const noexcept { return m_bShown; }

UINT ToolBarWindow::Dpi() const noexcept { return m_frame.Dpi(); }

// Paints only what is already invalid, in the bar and its control, and does so before returning.
bool ToolBarWindow::PaintIfPending() noexcept {
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

void ToolBarWindow::Destroy() noexcept {
    HWND hWnd = Handle();
    // Without a living window no WM_NCDESTROY will come to delete the object, so it is done here.
    if (hWnd == nullptr || !::IsWindow(hWnd)) {
        delete this;
        return;
    }
    // Kept in a local because destroying the bar window deletes this object. Clearing the member
    // and the user data first means neither window procedure reaches the other's window while both
    // go down.
    HWND hFloat = m_hFloat;
    if (hFloat != nullptr) {
        m_hFloat = nullptr;
        ::SetWindowLongPtrW(hFloat, GWLP_USERDATA, 0);
    }
    ::DestroyWindow(hWnd);
    if (hFloat != nullptr) ::DestroyWindow(hFloat);
}

// An unknown side means the top. m_dwAllowed is not consulted here; the drag and move paths apply
// it through DockSideAt before they call.
void ToolBarWindow::Dock(DWORD dwSide) {
    if (dwSide != CBRS_ALIGN_TOP && dwSide != CBRS_ALIGN_BOTTOM && dwSide != CBRS_ALIGN_LEFT &&
        dwSide != CBRS_ALIGN_RIGHT)
        dwSide = CBRS_ALIGN_TOP;
    HWND hWnd = Handle();
    // The bar must have the frame as its parent before the floating window is destroyed, since a
    // window takes its children with it and this object would go too.
    if (HWND hFloat = m_hFloat) {
        m_hFloat = nullptr;
        ::SetWindowLongPtrW(hFloat, GWLP_USERDATA, 0);
        ::ShowWindow(hWnd, SW_HIDE);
        ::SetParent(hWnd, m_frame.Handle());
        ::DestroyWindow(hFloat);
        if (m_bShown) ::ShowWindow(hWnd, SW_SHOWNA);
    }
    m_dwSide = m_dwLastSide = dwSide;
    // After m_hFloat is cleared, so that the control is placed with the gripper's room counted
    // again.
    SetVertical(dwSide == CBRS_ALIGN_LEFT || dwSide == CBRS_ALIGN_RIGHT);
    m_frame.RecalcLayout();
}

// Also serves to move and resize a bar that already floats; then only the part after the first
// block runs.
void ToolBarWindow::Float(POINT ptScreen) {
    HWND hWnd = Handle();
    if (m_hFloat == nullptr) {
        wchar_t title[256] = {};
        ::GetWindowTextW(hWnd, title, 256);
        // Created without a size, which follows once the bar has been measured. The frame is its
        // owner, so it stays above the frame and is destroyed with it.
        m_hFloat = ::CreateWindowExW(WS_EX_TOOLWINDOW, kFloatClass, title, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     ptScreen.x, ptScreen.y, 0, 0, m_frame.Handle(), nullptr, ModuleInstance(), this);
        // The bar has not been touched yet and simply stays docked.
        if (m_hFloat == nullptr) return;
        ::SetParent(hWnd, m_hFloat);
        m_frame.RecalcLayout();
    }
    // A floating bar is laid out horizontally whatever side it came from, and BarSize must be read
    // after this.
    SetVertical(false);
    const SIZE size = BarSize();
    // The call below grows this client rectangle by caption and borders and makes left and top
    // negative, hence the differences for width and height.
    RECT rc{0, 0, size.cx, size.cy};
    ::AdjustWindowRectExForDpi(&rc, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOOLWINDOW, Dpi());
    ::SetWindowPos(m_hFloat, nullptr, ptScreen.x, ptScreen.y, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_bShown) {
        ::ShowWindow(hWnd, SW_SHOWNA);
        ::ShowWindow(m_hFloat, SW_SHOWNA);
    }
}

// How near a side counts as docking: the bar's own thickness, but at least 24 pixels at 96 dpi so
// that a thin bar is easy to dock too.
int ToolBarWindow::DockReach() const noexcept { return std::max(Thickness(), Scaled(24, Dpi())); }

void ToolBarWindow::DockAtCursorOrStay() {
    POINT pt{};
    ::GetCursorPos(&pt);
    // DockSideAt's 0 leaves the bar floating where it was moved.
    if (const DWORD dwSide = DockSideAt(m_frame.DockArea(), pt, m_dwAllowed, DockReach())) Dock(dwSide);
}

// An x of LONG_MIN only takes the last outline away, which is how EndDrag cleans up.
void ToolBarWindow::DrawDragFrame(POINT ptScreen) {
    // The bar's outline follows the pointer, drawn inverted on the screen so
    // that drawing it again takes it away.
    HDC hDC = ::GetDC(nullptr);
    if (hDC == nullptr) return;
    // Exactly the rectangle drawn last must be inverted again, or traces would stay on the screen.
    if (m_bFrameDrawn) ::DrawFocusRect(hDC, &m_rcDrawn);
    m_bFrameDrawn = false;
    if (ptScreen.x != LONG_MIN) {
        RECT rcBar{};
        ::GetWindowRect(Handle(), &rcBar);
        // The bar's rectangle moved as far as the pointer has since the press: a bar at 100, 50
        // gripped at 104, 60 shows its outline at 300, 250 when the pointer is at 304, 260.
        m_rcDrawn = rcBar;
        ::OffsetRect(&m_rcDrawn, ptScreen.x - m_ptPressed.x, ptScreen.y - m_ptPressed.y);
        ::DrawFocusRect(hDC, &m_rcDrawn);
        m_bFrameDrawn = true;
    }
    ::ReleaseDC(nullptr, hDC);
}

void ToolBarWindow::EndDrag(bool bDrop, POINT ptScreen) {
    // The state is copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once
    // and would otherwise start a second EndDrag.
    const bool bDragging = m_bDragging;
    m_bPressed = false;
    m_bDragging = false;
    if (m_bFrameDrawn) DrawDragFrame({LONG_MIN, LONG_MIN});
    if (::GetCapture() == Handle()) ::ReleaseCapture();
    // A lost capture or a click that never became a drag leaves the bar where it is.
    if (!bDrop || !bDragging) return;
    // Near a side of the frame (one it allows) the bar docks there;
    // anywhere else it floats where its outline was let go.
    if (const DWORD dwSide = DockSideAt(m_frame.DockArea(), ptScreen, m_dwAllowed, DockReach())) {
        Dock(dwSide);
        return;
    }
    RECT rcBar{};
    ::GetWindowRect(Handle(), &rcBar);
    // The same shift as the outline had, so the bar appears where that was last drawn.
    Float({rcBar.left + ptScreen.x - m_ptPressed.x, rcBar.top + ptScreen.y - m_ptPressed.y});
}

// The new picture size comes first, then the buttons are added again to take it on, and only then
// can a floating window be sized to the result. Float keeps its top left corner.
void ToolBarWindow::OnDpiChanged() {
    BuildImages();
    SetVertical(m_bVertical);
    if (m_hFloat != nullptr) {
        RECT rc{};
        ::GetWindowRect(m_hFloat, &rc);
        Float({rc.left, rc.top});
    }
}

}  // namespace platform::win32
