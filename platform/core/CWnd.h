// Windows: a CWnd receives the messages of its native window, one at a time
// on the user-interface thread, and dispatches them through its map.
#pragma once

#include "CCmdTarget.h"

#include <string_view>

namespace platform {
class NativeWindow;
}  // namespace platform

class CWnd : public CCmdTarget {
public:
    static const CRuntimeClass s_runtimeClass;
    static const MessageMap s_messageMap;

    CWnd() noexcept = default;
    ~CWnd() override;

    const CRuntimeClass* GetRuntimeClass() const noexcept override { return &s_runtimeClass; }
    const MessageMap* GetMessageMap() const noexcept override { return &s_messageMap; }

    HWND GetSafeHwnd() const noexcept { return m_hWnd; }

    // The creation parameters may be changed here; false makes creation fail.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

    // Delivers one message now: the most derived map entry runs, otherwise
    // DefWindowProc. WM_COMMAND goes to RouteCommand. The handler may delete
    // this object (for example through DestroyWindow); nothing here touches
    // it afterwards.
    LRESULT SendMessage(UINT nMessage, WPARAM wParam = 0, LPARAM lParam = 0);

    // Requests a repaint of the whole client area, unerased.
    void Invalidate(BOOL bErase = FALSE) noexcept;
    void ShowWindow(int nCmdShow) noexcept;
    void UpdateWindow() noexcept;
    BOOL DestroyWindow();
    // What screen readers say the window is for, beside its name; nothing
    // while the window has no native window.
    void SetAccessibleDescription(std::string_view description);

    HWND m_hWnd = nullptr;

protected:
    virtual LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The platform's default processing of a message. What it does is the
    // platform's business; handlers only ask for it and pass its result on.
    virtual LRESULT DefWindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // Default processing of the message being handled.
    LRESULT Default();
    // Routes a command by number; true when some map on the route handled it.
    // (Not named OnCommand: a member of that name would hide the OnCommand<>
    // entry maker inside every window class's map.)
    virtual BOOL RouteCommand(WPARAM wParam, LPARAM lParam);
    // Called after the native window is gone; the object may delete itself.
    virtual void PostNcDestroy() {}

private:
    friend class platform::NativeWindow;
    struct DispatchFrame;
    static DispatchFrame* s_pInnermostDispatch;
    struct CurrentMessage {
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{0, 0, 0};
};
