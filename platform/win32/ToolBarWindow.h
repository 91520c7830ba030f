// Internal: the native window of a toolbar: a bar window of this backend's
// own holding a common-controls toolbar, with the gripper it is dragged by,
// docked on a side of its frame or floating in a small tool window.
#pragma once

#include "Win32Window.h"

#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

namespace platform::win32 {

class FrameWindow;

class ToolBarWindow final : public SystemWindow<ToolBarHost> {
public:
    // A bar of frame on the side dwStyle's alignment names (top when it
    // names none), shown as its WS_VISIBLE says, with a gripper for
    // CBRS_GRIPPER; flat buttons for TBSTYLE_FLAT.
    ToolBarWindow(CWnd* pWnd, FrameWindow& frame, UINT nID, DWORD dwCtrlStyle, DWORD dwStyle) noexcept;
    ~ToolBarWindow() override;
    bool Create();

    void SetTitle(std::string_view title) override;
    // Shown or hidden where it is: docked in the frame or in its floating
    // window.
    void SetVisible(bool bShow) noexcept override;
    bool IsVisible() const noexcept override;
    UINT Dpi() const noexcept override;
    bool PaintIfPending() noexcept override;
    void Destroy() noexcept override;

    // The buttons' images come from the bitmap enlarged pixel for pixel for
    // the frame's dpi (PictureScale), with its button face (light grey)
    // transparent; disabled ones from a grey copy. Tool tips are the text
    // after the line feed of the command's string.
    bool SetButtons(const std::vector<UINT>& ids, UINT nIDBitmap, int cx, int cy, bool bTips, bool bFlyBy) override;
    int ItemCount() const noexcept override;
    UINT ItemID(int nIndex) const noexcept override;
    void EnableItem(int nIndex, bool bEnabled) noexcept override;

    // The side it is docked on (one CBRS_ALIGN_* bit), 0 while it floats.
    DWORD Side() const noexcept { return m_hFloat != nullptr ? 0 : m_dwSide; }
    // How deep the bar is across its side while docked.
    int Thickness() const noexcept;
    void SetAllowedSides(DWORD dwAllowed) noexcept { m_dwAllowed = dwAllowed; }
    // Docks on dwSide (vertical buttons on the left and right).
    void Dock(DWORD dwSide);
    // Floats with its floating window's top-left corner at ptScreen.
    void Float(POINT ptScreen);
    // The images and sizes again for the frame's dpi now.
    void OnDpiChanged();

    // For tests and the frame's filters: the common control, and the
    // floating window (null while docked).
    HWND ToolBarControl() const noexcept { return m_hToolBar; }
    HWND FloatingWindow() const noexcept { return m_hFloat; }

private:
    static LRESULT CALLBACK BarProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FloatProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT OnBarMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT OnFloatMessage(HWND hFloat, UINT nMessage, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header);
    // Fly-by: the prompt of command nID in the frame's message pane, the
    // idle text for 0; only a change is shown.
    void ShowPrompt(UINT nID);
    void SetVertical(bool bVertical);
    void BuildImages();
    SIZE ContentSize() const noexcept;
    int Gripper() const noexcept;
    int Padding() const noexcept;
    RECT GripperRect() const noexcept;
    SIZE BarSize() const noexcept;
    void PlaceToolBar() noexcept;
    void DrawDragFrame(POINT ptScreen);
    void EndDrag(bool bDrop, POINT ptScreen);
    void DockAtCursorOrStay();
    int DockReach() const noexcept;

    FrameWindow& m_frame;
    UINT m_nID;
    DWORD m_dwCtrlStyle;
    DWORD m_dwStyle;
    HWND m_hToolBar = nullptr;
    WNDPROC m_pControlProc = nullptr;
    HWND m_hFloat = nullptr;
    DWORD m_dwSide = 0;
    DWORD m_dwLastSide = 0;
    DWORD m_dwAllowed = 0;
    bool m_bVertical = false;
    bool m_bShown = false;
    // What SetButtons was given, for making the images again at another dpi.
    UINT m_nIDBitmap = 0;
    int m_cxImage = 0;
    int m_cyImage = 0;
    bool m_bTips = false;
    bool m_bFlyBy = false;
    UINT m_nPrompt = 0;
    HIMAGELIST m_hImages = nullptr;
    HIMAGELIST m_hDisabledImages = nullptr;
    std::map<UINT, std::wstring> m_tips;
    // The buttons as the control has them (0 a separator) with their
    // enabled states: every idle moment asks each, and under wine 8.0 each
    // message sent to the control costs a tenth of a millisecond or more.
    struct Item {
        UINT nID;
        bool bEnabled;
    };
    std::vector<Item> m_items;
    // A drag by the gripper: where it started and the frame drawn last.
    bool m_bPressed = false;
    bool m_bDragging = false;
    POINT m_ptPressed{};
    bool m_bFrameDrawn = false;
    RECT m_rcDrawn{};
};

}  // namespace platform::win32
