// Internal: the OpenGL window of a view and its device context.
#pragma once

#include "EventLog.h"
#include "windows/QtWindow.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>

// This backend's device contexts are those of its views' surfaces.
struct HDC__ {};

namespace platform {

// Device context of a view's surface: one per view window, counted, shared
// by the window and every client-area device context taken of it (GetDC).
// It outlives the window while one is held; m_pSurface is then null.
struct SurfaceDC final : HDC__ {
    QWindow* m_pSurface = nullptr;
    int m_nPixelFormat = 0;  // 0 until SetPixelFormat
    int m_nRefs = 1;
};

// Drops one reference to the device context.
void ReleaseSurfaceDC(SurfaceDC* pDC) noexcept;

// Every device context the framework hands out comes from a view window of
// this backend, so the cast needs no check (it runs once per frame).
inline SurfaceDC* SurfaceOf(HDC hDC) noexcept { return static_cast<SurfaceDC*>(hDC); }

// The OpenGL window of a view: turns toolkit events into window messages
// and runs the coalesced repaint.
class ViewWindow final : public QWindow, public NativeWindow, public QtWindow {
public:
    explicit ViewWindow(CWnd* pWnd);
    ~ViewWindow() override;

    // Places the window in pParent's client area, through a container
    // widget that then owns it.
    void Embed(QWidget* pParent);

    QWindow* NativeWindow() noexcept override { return this; }
    QWidget* Widget() noexcept override { return m_pContainer; }

    void SetTitle(std::string_view title) override { setTitle(ToQString(title)); }
    void SetVisible(bool bShow) noexcept override { ShowNativeWindow(*this, bShow); }
    bool IsVisible() const noexcept override { return isVisible(); }
    void ClientSize(int& cx, int& cy) const noexcept override { ClientSizeOf(static_cast<const QWindow&>(*this), cx, cy); }
    UINT Dpi() const noexcept override;
    void RequestPaint(bool bErase) noexcept override;
    bool PaintIfPending() noexcept override;
    bool PaintNow() noexcept override { return PaintWhenOnScreen(this, m_pContainer); }
    // Screen readers know the view by its container.
    void SetAccessibleName(std::string_view name) override;
    void SetAccessibleDescription(std::string_view description) override;
    void Destroy() noexcept override;

    // A counted reference to the surface's device context (GetDC), and the
    // uncounted one of a paint (BeginPaint).
    HDC AcquireDC() noexcept;
    HDC PaintDC() noexcept { return m_pDC; }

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
    // WM_SIZE and a repaint when the client size in device pixels or the
    // ratio behind it differs from the last one sent.
    void SendSizeIfChanged();
    void SendMouse(UINT nMessage, QMouseEvent* pEvent);
    void WatchTopLevel();

    SurfaceDC* m_pDC;
    QWidget* m_pContainer = nullptr;
    // Where a child window gets no expose of its own, the top-level window's
    // exposure stands for it (IsOnScreen); this is the window watched for it.
    QPointer<QWindow> m_pWatchedTopLevel;
    QTimer m_paintTimer;
    bool m_bPaintPending = false;
    bool m_bErasePending = false;
    int m_nLastWidth = -1;
    int m_nLastHeight = -1;
    UINT m_nLastDpi = 0;
};

}  // namespace platform
