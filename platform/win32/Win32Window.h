// What every native window of this backend shares: the module the window
// classes belong to, the tie between a system window and its framework
// side, the text conversions at the system's calls (the framework speaks
// UTF-8, the system UTF-16), and the filters the message loop offers each
// message to before it is dispatched (accelerators, dialog keys).
#pragma once

#include <NativeWindow.h>

#include <string>
#include <string_view>

namespace platform::win32 {

HINSTANCE ModuleInstance() noexcept;

// Ties hWnd to its framework side for WindowFromHandle (and the window
// procedures) until UnbindWindow or the window's WM_NCDESTROY.
void BindWindow(HWND hWnd, NativeWindow* pWindow) noexcept;
void UnbindWindow(HWND hWnd) noexcept;
// The framework side of hWnd; null for a window of someone else's, or one
// already let go.
NativeWindow* BoundWindow(HWND hWnd) noexcept;

std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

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

}  // namespace platform::win32
