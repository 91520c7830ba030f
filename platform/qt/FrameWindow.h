// Internal: the native main window of a frame, with its menu bar and
// accelerators.
#pragma once

#include "Resources.h"
#include "WindowHost.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QProxyStyle;

namespace platform {

// The window menu (move, size, close) is the window manager's on this
// system, so its prompt strings have nowhere to show and it offers no
// next-window, previous-window or task-list items. A floating toolbar is the
// toolkit's own: a small tool window dragged by the same grip.
class FrameWindow final : public QMainWindow, public HWND__ {
public:
    explicit FrameWindow(CWnd* pWnd);
    ~FrameWindow() override;

    QWindow* NativeWindow() noexcept override { return nullptr; }
    QWidget* Widget() noexcept override { return this; }
    void RequestPaint(bool) noexcept override { update(); }
    bool PaintIfPending() noexcept override;
    // Commands may close the frame from inside a menu or toolbar signal, so
    // the widgets go once control is back in the event loop.
    void Destroy() noexcept override;

    // The size the window first opens at, in the toolkit's device-independent
    // pixels: cx × cy where that fits the available area of the screen it
    // opens on with room left for a window manager's frame, else as much of
    // cx × cy as fits there. At a device pixel ratio of 2 an 800 × 600 frame
    // needs 1600 × 1200 device pixels, more than many screens have.
    void SetFirstSize(int cx, int cy);

    // Builds the menu bar from the menu's item list. Before a pop-up opens,
    // each of its items is enabled and checked as its command's route says;
    // the File pop-up's recent-file placeholder is replaced by the entries
    // of the application's recent-file list. A highlighted item (enabled or
    // not) shows its prompt in the frame's message pane.
    void InstallMenu(const MenuResource& menu);
    // One window-wide shortcut per entry; a shortcut runs its command only
    // while the command's route enables it.
    void InstallAccelerators(const AccelResource& accelerators);

    // The accessible name of the (first) menu item for command nID, "" when
    // the menus have none.
    QString MenuItemName(UINT nID) const;

    // Sends command nID to the frame, then brings the bars up to date once
    // the frame is idle again.
    void RunCommand(UINT nID);
    // Coalesced: any number of requests before the event loop runs again
    // make one update of the bars.
    void RequestIdleUpdate();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    QMenu* AddPopup(QMenu* pParent, const MenuItemTemplate& item);
    // Adds items from index i on, up to and including the one with MF_END.
    void AddItems(QMenu* pMenu, std::span<const MenuItemTemplate> items, std::size_t& i);
    void UpdateMenu(QMenu* pMenu);
    void UpdateRecentFiles(QMenu* pMenu);
    void ShowPrompt(QAction* pAction);

    QProxyStyle* m_pMenuStyle = nullptr;
    bool m_bIdleUpdatePending = false;
};

}  // namespace platform
