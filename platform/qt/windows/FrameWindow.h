// Internal: the native main window of a frame, with its menu bar and
// accelerators.
#pragma once

#include "windows/QtWindow.h"
#include "Resources.h"

#include <QMainWindow>
#include <map>

class QAction;
class QMenu;
class QProxyStyle;
class QShortcut;

namespace platform {

// The window menu (move, size, close) is the window manager's on this
// system, so its prompt strings have nowhere to show and it offers no
// next-window, previous-window or task-list items. A floating toolbar is the
// toolkit's own: a small tool window dragged by the same grip.
class FrameWindow final : public WidgetWindow<QMainWindow, FrameWindowHost> {
public:
    explicit FrameWindow(CWnd* pWnd);
    ~FrameWindow() override;

    bool PaintIfPending() noexcept override;
    // Commands may close the frame from inside a menu or toolbar signal, so
    // the widgets go once control is back in the event loop.
    void Destroy() noexcept override;

    // The size the window first opens at, in the toolkit's device-independent
    // pixels: cx × cy where that fits the available area of the screen it
    // opens on with room left for a window manager's frame, else as much of
    // cx × cy as fits there. At a device pixel ratio of 2 an 800 × 600 frame
    // needs 1600 × 1200 device pixels, more than many screens have.
    void SetFirstSize(int cx, int cy) override;

    // Builds the menu bar from the menu's item list. Before a pop-up opens,
    // each of its items is enabled and checked as its command's route says;
    // the File pop-up's recent-file placeholder is replaced by the entries
    // of the application's recent-file list. A highlighted item (enabled or
    // not) shows its prompt in the frame's message pane. F10 opens the
    // first pop-up, unless the accelerators give F10 a command.
    void InstallMenu(const MenuResource& menu) override;
    // One window-wide shortcut per entry; a shortcut runs its command only
    // while the command's route enables it.
    void InstallAccelerators(const AccelResource& accelerators) override;
    void SetIcon(UINT nIDResource) override;
    void SetClientWindow(HWND hClient) override;
    // Toolbars dock; any other bar stays where it is.
    void DockBar(HWND hBar, DWORD dwSide, DWORD dwAllowed) override;

    // The accessible name of the (first) menu item for command nID, "" when
    // the menus have none.
    std::string MenuItemName(UINT nID) const override;

    // The one action of command nID, shared by its menu item, its toolbar
    // button and its shortcut, so that their states can never disagree;
    // made on first use. Triggered, it runs the command.
    QAction* CommandAction(UINT nID);

    // Sends command nID to the frame, then brings the bars up to date once
    // the frame is idle again.
    void RunCommand(UINT nID);
    // Coalesced: any number of requests before the event loop runs again
    // make one update of the bars.
    void RequestIdleUpdate() override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;
    // Menus show tool tips for recent-file entries only.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QMenu* AddPopup(QMenu* pParent, const MenuItemTemplate& item);
    // Adds items from index i on, up to and including the one with MF_END.
    void AddItems(QMenu* pMenu, std::span<const MenuItemTemplate> items, std::size_t& i);
    void UpdateMenu(QMenu* pMenu);
    // The one place where command states are set: every command action
    // enabled and checked as its route says, all at one moment.
    void UpdateCommandActions();
    void UpdateRecentFiles(QMenu* pMenu);
    void ShowPrompt(QAction* pAction);
    void OpenFirstMenu();

    QProxyStyle* m_pMenuStyle = nullptr;
    QShortcut* m_pMenuBarKey = nullptr;
    std::map<UINT, QAction*> m_commands;
    bool m_bIdleUpdatePending = false;
};

}  // namespace platform
