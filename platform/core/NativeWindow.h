// The framework's view of the window system: what a native window does for
// its window object, the extra roles of a frame's, a bar's and a dialog's
// native window, and the guard that tells whether one still exists. A
// backend (WindowBackend.h) makes them; the framework classes use nothing
// else of the toolkit underneath.
#pragma once

#include "AfxTypes.h"
#include "Resources.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CWnd;
class CFrameWnd;

namespace platform {

class WindowGuard;

// A native window, owned by the toolkit's side; m_pWnd is the window object
// its messages go to, null once the two are apart. Application code holds
// its handle (HWND); where the window system makes the handles itself
// (Windows) the backend sets the system's, elsewhere the handle is the
// object's own address.
class NativeWindow {
public:
    explicit NativeWindow(CWnd* pWnd) noexcept : m_pWnd(pWnd), m_hWnd(reinterpret_cast<HWND>(this)) {}
    // Lets go of the window object and tells every guard on this window.
    virtual ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    HWND Handle() const noexcept { return m_hWnd; }

    virtual void SetTitle(std::string_view title) = 0;
    // Shows or hides the window; a top-level window shown is activated.
    virtual void SetVisible(bool bShow) noexcept = 0;
    // Not hidden (also while its top-level window is not shown yet).
    virtual bool IsVisible() const noexcept = 0;
    // Client size in device pixels.
    virtual void ClientSize(int& cx, int& cy) const noexcept = 0;
    // Dots per inch of those pixels: 96 times the device pixel ratio of the
    // output the window is on.
    virtual UINT Dpi() const noexcept { return 96; }
    virtual void RequestPaint(bool bErase) noexcept = 0;
    // Paints now if a repaint is pending; true when it painted.
    virtual bool PaintIfPending() noexcept = 0;
    // UpdateWindow: a top-level window just shown is first waited for until
    // it is on screen. Runs the event loop, so the window may be gone when
    // this returns: false then, and nothing of it may be touched.
    virtual bool PaintNow() noexcept { return PaintIfPending(), true; }
    // What screen readers call the window, and what they say it is for.
    virtual void SetAccessibleName(std::string_view) {}
    virtual void SetAccessibleDescription(std::string_view) {}
    // Makes the window's top-level window the active one.
    virtual void Activate() noexcept {}

    // Destroys the native side (and whatever wraps it), now or once control
    // is back in the event loop.
    virtual void Destroy() noexcept { delete this; }

    // Delivers one message to the window's object; 0 when it is gone.
    LRESULT Send(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The native window is going away: the object is told and let go.
    void Detach() noexcept;

    CWnd* m_pWnd;

protected:
    void SetHandle(HWND hWnd) noexcept { m_hWnd = hWnd; }

private:
    friend class WindowGuard;
    HWND m_hWnd;
    WindowGuard* m_pGuards = nullptr;
};

// The native window behind a handle; null for none, or for a handle whose
// window is gone.
NativeWindow* FromHandle(HWND hWnd) noexcept;



// Whether a window handle still stands for a live window after a call that
// may have run the event loop (a wait, a modal loop, posted-event delivery):
// whatever was queued may have destroyed the window meanwhile, and its
// deferred deletion may have freed it. Take the guard before such a call
// and ask it afterwards, never the handle itself.
class WindowGuard {
public:
    explicit WindowGuard(HWND hWnd) noexcept;
    explicit WindowGuard(NativeWindow* pWindow) noexcept;
    explicit WindowGuard(std::nullptr_t) noexcept : WindowGuard(static_cast<NativeWindow*>(nullptr)) {}
    ~WindowGuard();
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;

    // The handle while its native window exists and still belongs to its
    // window object; null once DestroyWindow ran or the window was freed.
    HWND Get() const noexcept { return Window() != nullptr ? m_pWindow->Handle() : nullptr; }
    // The same window's native side, null as Get() is.
    NativeWindow* Window() const noexcept { return m_pWindow != nullptr && m_pWindow->m_pWnd != nullptr ? m_pWindow : nullptr; }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    // Watches hWnd (null: none) instead.
    void Reset(HWND hWnd) noexcept { Reset(FromHandle(hWnd)); }
    void Reset(NativeWindow* pWindow) noexcept;
    void Reset(std::nullptr_t) noexcept { Reset(static_cast<NativeWindow*>(nullptr)); }

private:
    friend class NativeWindow;
    void Unlink() noexcept;

    NativeWindow* m_pWindow;
    WindowGuard* m_pNext = nullptr;
    WindowGuard* m_pPrevious = nullptr;
};

// A command's state as its route says (CCmdUI): no route, not enabled.
struct CommandState {
    bool bEnabled = false;
    bool bChecked = false;
};

// What the native window of a frame, and of the bars in it, needs of the
// frame it stands for; the framework's frame implements it.
class FrameClient {
public:
    // The state of command nID's menu items, buttons and shortcut.
    virtual CommandState QueryCommandState(UINT nID) = 0;
    // The paths of the application's recent-file list, newest first, as
    // many as there are commands for them; none without a list.
    virtual std::vector<std::string> RecentFiles() const = 0;
    // Shows the prompt of command nID in the frame's message pane; 0 an
    // empty pane, AFX_IDS_IDLEMESSAGE the idle text.
    virtual void ShowPrompt(UINT nID) = 0;
    // The frame is idle again after commands, or shown or activated: the
    // bars' command states are brought up to date.
    virtual void OnIdle() = 0;
    // Paints the frame's active view now if a repaint of it is pending.
    virtual void PaintActiveView() noexcept = 0;

protected:
    ~FrameClient() = default;
};

// The native main window of a frame: menu, accelerators, icon, the client
// window in the middle and the bars around it.
class FrameWindowHost : public NativeWindow {
public:
    using NativeWindow::NativeWindow;

    // The frame's side, set by the frame once the window is made; null
    // once the two are apart.
    FrameClient* Client() const noexcept { return m_pWnd != nullptr ? m_pClient : nullptr; }
    void SetClient(FrameClient* pClient) noexcept { m_pClient = pClient; }

    // The size the window first opens at, where it fits the screen.
    virtual void SetFirstSize(int cx, int cy) = 0;
    // Builds the menu bar from the menu's item list; before a pop-up opens
    // its items show what their commands' routes say.
    virtual void InstallMenu(const MenuResource& menu) = 0;
    // One window-wide shortcut per entry, running its command only while
    // the command's route enables it.
    virtual void InstallAccelerators(const AccelResource& accelerators) = 0;
    // Icon nIDResource of the resource module as the window's icon; none
    // when the module has no usable icon of that number.
    virtual void SetIcon(UINT nIDResource) = 0;
    virtual void SetClientWindow(HWND hClient) = 0;
    // Docks a bar on side dwSide (one CBRS_ALIGN_* bit) and lets the user
    // move it to the sides in dwAllowed only. Bars that do not dock (a
    // status bar) stay where they are.
    virtual void DockBar(HWND hBar, DWORD dwSide, DWORD dwAllowed) = 0;
    // The name of the (first) menu item for command nID, "" when none.
    virtual std::string MenuItemName(UINT nID) const = 0;
    // Brings the command states of menu, bars and shortcuts up to date once
    // the frame is idle; requests before that coalesce.
    virtual void RequestIdleUpdate() = 0;

private:
    FrameClient* m_pClient = nullptr;
};

// The native window of a toolbar.
class ToolBarHost : public NativeWindow {
public:
    using NativeWindow::NativeWindow;

    // One button per non-zero id, each with the next cx × cy image of
    // bitmap nIDBitmap, a separator per 0. bTips: tool tips; bFlyBy:
    // prompts in the frame's message pane while the pointer rests on a
    // button. False (and the bar unchanged) when the bitmap is missing or
    // holds fewer images than there are buttons.
    virtual bool SetButtons(const std::vector<UINT>& ids, UINT nIDBitmap, int cx, int cy, bool bTips, bool bFlyBy) = 0;
    // Items, separators included.
    virtual int ItemCount() const noexcept = 0;
    // Command of item nIndex; 0 for a separator or out of range.
    virtual UINT ItemID(int nIndex) const noexcept = 0;
    virtual void EnableItem(int nIndex, bool bEnabled) noexcept = 0;
};

// The native window of a status bar: panes in order, each with its id.
class StatusBarHost : public NativeWindow {
public:
    using NativeWindow::NativeWindow;

    // ID_SEPARATOR panes stretch; any other pane is as wide as its id's
    // string. Every pane shows the text it is given, none at first.
    virtual void SetPanes(const std::vector<UINT>& ids) = 0;
    virtual int PaneCount() const noexcept = 0;
    virtual UINT PaneID(int nIndex) const noexcept = 0;
    virtual void SetPaneText(int nIndex, std::string_view text) = 0;
    virtual std::string PaneText(int nIndex) const = 0;
    // Pane nIndex shows a state that is on or off (a lock indicator, blank
    // while off): whether it is on, for those who do not see the pane.
    virtual void SetIndicatorState(int nIndex, bool bOn) = 0;
};

// Horizontal and vertical base units, in pixels, of a dialog font: the
// average width of the Latin letters and the character height.
struct DialogBaseUnits {
    int cx;
    int cy;
};

// Dialog units to pixels, rounded to nearest: x · cx / 4 and y · cy / 8.
RECT MapDialogUnits(const DialogBaseUnits& units, int x, int y, int cx, int cy) noexcept;

// The native window of a modal dialog built from its template.
class DialogHost : public NativeWindow {
public:
    using NativeWindow::NativeWindow;

    // Runs the modal loop; the value EndModal gave. The loop handles
    // whatever comes, so the window may be gone when this returns.
    virtual int RunModal() = 0;
    virtual void EndModal(int nResult) = 0;
    virtual DialogBaseUnits BaseUnits() const noexcept = 0;
};

}  // namespace platform
