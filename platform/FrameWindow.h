// Internal: the native main window of a frame.
#pragma once

#include "WindowHost.h"

#include <QMainWindow>

namespace platform {

// Both a Qt widget and the HWND__ that CFrameWnd keeps in m_hWnd, which is why the frame can cast
// that handle back.
class FrameWindow final : public QMainWindow, public HWND__ {
public:
    explicit FrameWindow(CWnd* pWnd);
    ~FrameWindow() override;

    QWindow* NativeWindow() noexcept override { return nullptr; }
    QWidget* Widget() noexcept override { return this; }
    // Only schedules a repaint; PaintIfPending paints at once.
    void RequestPaint(bool) noexcept override { update(); }
    bool PaintIfPending() noexcept override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
};

}  // namespace platform
