// Internal: the native main window of a frame: a top-level system window
// with the menu bar built from the menu resource, the accelerator table in
// the message loop's filters, the icon, and the bars and view laid out in
// its client area.
#pragma once

#include "Win32Window.h"

#include <string>
#include <vector>

namespace platform::win32 {

class ToolBarWindow;
class StatusBarWindow;

// Menu keys (F10, Alt and the mnemonics) and the window menu are the
// system's own. The frame's CWnd gets WM_COMMAND for menu items, buttons
// and accelerators and WM_CLOSE; everything else the system does.
class FrameWindow final : public SystemWindow<FrameWindowHost>, private MessageFilter {
public:
    explicit FrameWindow(CWnd* pWnd) noexcept;
    ~FrameWindow() override;
    // Makes the system window (hidden); false when it cannot.
    bool Create();

    void SetVisible(bool bShow) noexcept override;
    bool PaintIfPending() noexcept override;

    // cx × cy at 96 dpi, enlarged for the window's dpi, as the window's
    // outer size; no larger than the work area of its monitor, and moved
    // into it.
    void SetFirstSize(int cx, int cy) override;
    // Builds the menu bar from the menu's item list; the texts go to the
    // system as they are written ('&' the mnemonic, '\t' the accelerator
    // text). Before a pop-up opens its items show what their commands'
    // routes say, and the recent-file placeholder gives way to the
    // entries of the application's list.
    void InstallMenu(const MenuResource& menu) override;
    // One table for the frame, offered every key the frame, its children
    // or its floating bars get; a command runs only while its route
    // enables it.
    void InstallAccelerators(const AccelResource& accelerators) override;
    void SetIcon(UINT nIDResource) override;
    void SetClientWindow(HWND hClient) override;
    void DockBar(HWND hBar, DWORD dwSide, DWORD dwAllowed) override;
    std::string MenuItemName(UINT nID) const override;
    // Posts one private message, however many requests come before it.
    void RequestIdleUpdate() override;

    // What the bars need of their frame.
    void AddBar(ToolBarWindow& bar);
    void RemoveBar(ToolBarWindow& bar) noexcept;
    void SetStatusBar(StatusBarWindow* pBar) noexcept;
    // Lays out bars and view again: after a size change, and when a bar is
    // shown, hidden, docked elsewhere or floated.
    void RecalcLayout() noexcept;
    // Sends command nID to the frame, then brings the bars up to date once
    // the frame is idle again. The frame may be gone on return.
    void RunCommand(UINT nID);
    // The client area in screen coordinates: where bars dock.
    RECT DockArea() const noexcept;
    // The window's menu bar (null before InstallMenu).
    HMENU Menu() const noexcept { return m_hMenu; }

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    bool PreTranslate(MSG& msg) noexcept override;
    void OnCommand(WPARAM wParam, LPARAM lParam);
    void OnMenuSelect(WPARAM wParam, LPARAM lParam);
    void OnInitMenuPopup(HMENU hMenu);
    void UpdateRecentFiles(HMENU hMenu);
    void OnDpiChanged(const RECT& rcSuggested);
    void ApplyIcon();
    bool OwnsWindow(HWND hWnd) const noexcept;
    bool AddItems(HMENU hMenu, std::span<const MenuItemTemplate> items, std::size_t& i);

    struct MenuItem {
        UINT nID;
        std::string text;
    };

    HMENU m_hMenu = nullptr;
    HACCEL m_hAccel = nullptr;
    UINT m_nIconResource = 0;
    HWND m_hClient = nullptr;
    std::vector<ToolBarWindow*> m_bars;
    StatusBarWindow* m_pStatusBar = nullptr;
    std::vector<MenuItem> m_items;
    // The pop-up holding the recent-file entries, and what its first one
    // says while the list is empty.
    HMENU m_hRecentMenu = nullptr;
    std::wstring m_strRecentPlaceholder;
    bool m_bIdleUpdatePending = false;
    bool m_bFiltering = false;
};

}  // namespace platform::win32
