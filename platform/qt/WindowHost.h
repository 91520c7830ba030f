// Internal: the native side of a window handle. Only platform sources
// include this header; it is where the toolkit meets the window services.
#pragma once

#include "AfxTypes.h"
#include "TestHooks.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>

class CWnd;
class QWidget;

struct HWND__ {
    explicit HWND__(CWnd* pWnd) noexcept : m_pWnd(pWnd) {}
    virtual ~HWND__() = default;

    // The native window that receives input and is drawn on, if any.
    virtual QWindow* NativeWindow() noexcept = 0;
    // The widget that places this window among others (a frame's main
    // window, a view's container); null for a top-level view.
    virtual QWidget* Widget() noexcept = 0;
    // Client size in device pixels.
    virtual void ClientSize(int& cx, int& cy) noexcept;
    virtual void RequestPaint(bool bErase) noexcept = 0;
    virtual bool PaintIfPending() noexcept = 0;

    // Destroys the native side (and whatever widget wraps it).
    virtual void Destroy() noexcept { delete this; }

    // Delivers one message to the window's object; 0 when it is gone.
    LRESULT Send(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // The native window is going away: the object is told and let go.
    void Detach() noexcept;

    CWnd* m_pWnd;
};

// Device context of a view's surface: one per view window, shared by the
// window and every client-area device-context object on it. It outlives the
// window while such an object holds it; m_pSurface is then null.
struct HDC__ {
    QWindow* m_pSurface = nullptr;
    int m_nPixelFormat = 0;  // 0 until SetPixelFormat
    int m_nRefs = 1;         // the window's own reference
};

namespace platform {

// Whether a window handle still stands for a live window after a call that
// may have run the event loop (a wait, a modal loop, posted-event delivery):
// whatever was queued may have destroyed the window meanwhile, and its
// deferred deletion may have freed it. Take the guard before such a call
// and ask it afterwards, never the handle itself. Every native window is a
// toolkit object, which is what the guard follows.
class WindowGuard {
public:
    explicit WindowGuard(HWND hWnd) noexcept;
    // The handle while its native window exists and still belongs to its
    // window object; null once DestroyWindow ran or the window was freed.
    HWND Get() const noexcept;
    explicit operator bool() const noexcept { return Get() != nullptr; }

private:
    HWND m_hWnd;
    QPointer<QObject> m_object;
};

// Whether the window system shows pWindow's contents now. Where native child
// windows are never exposed of their own (Wayland subsurfaces), a visible
// child counts as shown while its top-level window is exposed.
bool IsOnScreen(const QWindow* pWindow) noexcept;

// The OpenGL window of a view: turns toolkit events into window messages
// and runs the coalesced repaint.
class ViewWindow final : public QWindow, public HWND__ {
public:
    ViewWindow(CWnd* pWnd, QWindow* pParent);
    ~ViewWindow() override;

    QWindow* NativeWindow() noexcept override { return this; }
    QWidget* Widget() noexcept override { return m_pContainer; }
    void ClientSize(int& cx, int& cy) noexcept override;
    void RequestPaint(bool bErase) noexcept override;
    bool PaintIfPending() noexcept override;
    void Destroy() noexcept override;

    // A counted reference for a client-area device-context object.
    HDC AcquireDC() noexcept;
    // The window's device context, uncounted, for the duration of a paint.
    HDC PaintDC() noexcept { return m_pDC; }

    QWidget* m_pContainer = nullptr;

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void exposeEvent(QExposeEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private:
    void Paint();
    void SendMouse(UINT nMessage, QMouseEvent* pEvent);
    void WatchTopLevel();

    HDC m_pDC;
    // Where a child window gets no expose of its own, the top-level window's
    // exposure stands for it (IsOnScreen); this is the window watched for it.
    QPointer<QWindow> m_pWatchedTopLevel;
    QTimer m_paintTimer;
    bool m_bPaintPending = false;
    bool m_bErasePending = false;
    int m_nLastWidth = -1;
    int m_nLastHeight = -1;
};

// Test seams and the event log (TestHooks.h).
// Drops one reference taken by AcquireDC.
void ReleaseDC(HDC hDC) noexcept;

bool ShouldFail(testing::Fault fault) noexcept;
void LogEvent(testing::Event event, UINT nMessage = 0) noexcept;

}  // namespace platform
