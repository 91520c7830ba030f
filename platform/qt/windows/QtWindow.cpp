#include "windows/QtWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace platform {

void ClientSizeOf(const QWindow& window, int& cx, int& cy) noexcept {
    const qreal dpr = window.devicePixelRatio();
    cx = qRound(window.width() * dpr);
    cy = qRound(window.height() * dpr);
}

void ClientSizeOf(const QWidget& widget, int& cx, int& cy) noexcept {
    const qreal dpr = widget.devicePixelRatioF();
    cx = qRound(widget.width() * dpr);
    cy = qRound(widget.height() * dpr);
}

void ShowNativeWindow(QtWindow& window, bool bShow) noexcept {
    if (QWidget* pWidget = window.Widget(); pWidget != nullptr && pWidget->isWindow()) {
        pWidget->setVisible(bShow);
        if (bShow) pWidget->activateWindow();
    } else if (QWindow* pWindow = window.NativeWindow()) {
        pWindow->setVisible(bShow);
    } else if (pWidget != nullptr) {
        pWidget->setVisible(bShow);
    }
}

namespace {

// A top-level window and the native windows inside it are on screen only
// once the window system has mapped and exposed them, which it does after
// they are shown. Painting such a window "now" means waiting for that first
// (at most kFirstShowWaitMs); input stays queued for the message loop. Whatever
// else arrives meanwhile is handled, and may destroy the window.
void WaitUntilShownOnScreen(QWidget* pWidget) noexcept {
    const QPointer<QWidget> widget(pWidget);
    const QPointer<QWindow> top(pWidget->windowHandle());
    auto onScreen = [&top] {
        if (!top->isExposed()) return false;
        for (QWindow* pWindow : QGuiApplication::allWindows()) {
            if (pWindow->isVisible() && top->isAncestorOf(pWindow) && !IsOnScreen(pWindow)) return false;
        }
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    // Wakes each wait after a while, so the time limit holds whatever comes.
    QTimer wake;
    wake.start(20);
    while (!widget.isNull() && !top.isNull() && widget->isVisible() && !onScreen() &&
           timer.elapsed() < kFirstShowWaitMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace

bool PaintWhenOnScreen(NativeWindow* pWindow, QWidget* pWidget) noexcept {
    const WindowGuard window(pWindow);
    if (!window) return false;
    if (pWidget != nullptr && pWidget->isWindow() && pWidget->isVisible()) {
        // The wait, and the posted events that lay the widgets out before
        // they paint, deliver whatever else is queued: a close, say, whose
        // deferred deletion may come in the same delivery.
        WaitUntilShownOnScreen(pWidget);
        if (window) QCoreApplication::sendPostedEvents();
        if (!window) return false;
    }
    pWindow->PaintIfPending();
    return static_cast<bool>(window);
}

}  // namespace platform
