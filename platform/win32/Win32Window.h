// What every native window of this backend shares: the module the window
// classes belong to, the tie between a system window and its framework
// side, the text conversions at the system's calls (the framework speaks
// UTF-8, the system UTF-16), what a native window does alike on its system
// window, and the filters the message loop offers each message to before
// it is dispatched (accelerators, dialog keys).
#pragma once

#include <NativeWindow.h>

#include <string>
#include <string_view>

namespace platform::win32 {

HINSTANCE ModuleInstance() noexcept;

// Ties hWnd to its framework side for WindowFromHandle (and the window
// procedures) until UnbindWindow, which every bound window's WM_NCDESTROY
// calls: a handle may be used again for another window once its own is gone.
void BindWindow(HWND hWnd, NativeWindow* pWindow) noexcept;
void UnbindWindow(HWND hWnd) noexcept;
// The framework side of hWnd; null for a window of someone else's, or one
// already let go.
NativeWindow* BoundWindow(HWND hWnd) noexcept;

// Puts pProc in front of control hWnd's own window procedure, which it
// returns (null on failure) for pProc to pass messages on to with
// CallWindowProcW; pOwner is what pProc finds with ControlOwner. Not the
// common controls' SetWindowSubclass: wine 8.0 keeps its data as a window
// property and reads it for every message the control gets, each a round
// trip to the wineserver (about 400 before the first frame;
// bench/win32_compare.sh).
WNDPROC SubclassControl(HWND hWnd, WNDPROC pProc, void* pOwner) noexcept;
template <class T>
T* ControlOwner(HWND hWnd) noexcept {
    return reinterpret_cast<T*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// A native window in role THost (NativeWindow or one derived from it) on
// the system window it has set as its handle: the parts every role does
// alike, which a role overrides where it does more.
template <class THost>
class SystemWindow : public THost {
public:
    using THost::THost;

    void SetTitle(std::string_view title) override { ::SetWindowTextW(this->Handle(), Wide(title).c_str()); }
    void SetVisible(bool bShow) noexcept override { ::ShowWindow(this->Handle(), bShow ? SW_SHOW : SW_HIDE); }
    bool IsVisible() const noexcept override { return (::GetWindowLongW(this->Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }
    void ClientSize(int& cx, int& cy) const noexcept override {
        RECT rc{};
        ::GetClientRect(this->Handle(), &rc);
        cx = rc.right - rc.left;
        cy = rc.bottom - rc.top;
    }
    UINT Dpi() const noexcept override {
        const UINT nDpi = ::GetDpiForWindow(this->Handle());
        return nDpi != 0 ? nDpi : USER_DEFAULT_SCREEN_DPI;
    }
    void RequestPaint(bool bErase) noexcept override {
        ::InvalidateRect(this->Handle(), nullptr, bErase ? TRUE : FALSE);
    }
    bool PaintIfPending() noexcept override {
        if (!::GetUpdateRect(this->Handle(), nullptr, FALSE)) return false;
        ::UpdateWindow(this->Handle());
        return true;
    }
    void Activate() noexcept override { ::SetForegroundWindow(::GetAncestor(this->Handle(), GA_ROOT)); }
    // The system window goes, and its WM_NCDESTROY takes this object with
    // it; an object whose window never came, or is gone, goes at once.
    void Destroy() noexcept override {
        if (::IsWindow(this->Handle())) ::DestroyWindow(this->Handle());
        else delete this;
    }
};

// Offered every queued message before TranslateMessage/DispatchMessage;
// true when it took the message.
class MessageFilter {
public:
    virtual bool PreTranslate(MSG& msg) noexcept = 0;

protected:
    ~MessageFilter() = default;
};

// Filters run newest first (a modal dialog's before its owner frame's).
void AddMessageFilter(MessageFilter& filter);
void RemoveMessageFilter(MessageFilter& filter) noexcept;
// True when some filter took msg.
bool FilterMessage(MSG& msg) noexcept;
// What a message loop of this backend does with a message it took: the
// lock-key listeners hear of it, the filters may take it, else it is
// translated and dispatched.
void DeliverMessage(MSG& msg);

}  // namespace platform::win32
