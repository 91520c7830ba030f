// Window-handle services and the test seams' state.
#include "WinUser.h"

#include "CWnd.h"
#include "DriverWarmUp.h"
#include "WindowHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

// Capture is a record only: while a button is held the window system keeps
// delivering the pointer to the pressed window, outside it too, which is all
// a drag needs; a capture held with no button down changes nothing there.
HWND g_hCapture = nullptr;

std::array<int, static_cast<std::size_t>(platform::testing::Fault::kCount)> g_faults{};

constexpr std::size_t kLogSize = 1024;
std::array<platform::testing::LoggedEvent, kLogSize> g_log{};
std::size_t g_nLogged = 0;  // total ever logged since the last clear

}  // namespace

void HWND__::ClientSize(int& cx, int& cy) noexcept {
    cx = 0;
    cy = 0;
    if (QWindow* pWindow = NativeWindow()) {
        const qreal dpr = pWindow->devicePixelRatio();
        cx = qRound(pWindow->width() * dpr);
        cy = qRound(pWindow->height() * dpr);
    } else if (QWidget* pWidget = Widget()) {
        const qreal dpr = pWidget->devicePixelRatioF();
        cx = qRound(pWidget->width() * dpr);
        cy = qRound(pWidget->height() * dpr);
    }
}

LRESULT HWND__::Send(UINT nMessage, WPARAM wParam, LPARAM lParam) {
    return m_pWnd ? m_pWnd->SendMessage(nMessage, wParam, lParam) : 0;
}

void HWND__::Detach() noexcept {
    if (g_hCapture == this) g_hCapture = nullptr;
    if (m_pWnd != nullptr) m_pWnd->m_hWnd = nullptr;
    m_pWnd = nullptr;
}

HWND SetCapture(HWND hWnd) noexcept {
    HWND hPrevious = g_hCapture;
    g_hCapture = hWnd;
    return hPrevious;
}

BOOL ReleaseCapture() noexcept {
    g_hCapture = nullptr;
    return TRUE;
}

HWND GetCapture() noexcept { return g_hCapture; }

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL bErase) noexcept {
    if (hWnd == nullptr) return FALSE;
    hWnd->RequestPaint(bErase != FALSE);
    return TRUE;
}

namespace platform {

WindowGuard::WindowGuard(HWND hWnd) noexcept
    : m_hWnd(hWnd), m_object(hWnd ? dynamic_cast<QObject*>(hWnd) : nullptr) {
    Q_ASSERT_X(hWnd == nullptr || !m_object.isNull(), "WindowGuard", "a native window is a toolkit object");
}

HWND WindowGuard::Get() const noexcept {
    if (m_object.isNull()) return nullptr;
    return m_hWnd->m_pWnd != nullptr ? m_hWnd : nullptr;
}

}  // namespace platform

namespace {

// A top-level window and the native windows inside it are on screen only
// once the window system has mapped and exposed them, which it does after
// they are shown. Painting such a window "now" means waiting for that first
// (at most a second); input stays queued for the message loop. Whatever
// else arrives meanwhile is handled, and may destroy the window.
void WaitUntilShownOnScreen(QWidget* pWidget) noexcept {
    const QPointer<QWidget> widget(pWidget);
    const QPointer<QWindow> top(pWidget->windowHandle());
    auto onScreen = [&top] {
        if (!top->isExposed()) return false;
        for (QWindow* pWindow : QGuiApplication::allWindows()) {
            if (pWindow->isVisible() && top->isAncestorOf(pWindow) && !platform::IsOnScreen(pWindow)) return false;
        }
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    // Wakes each wait after a while, so the time limit holds whatever comes.
    QTimer wake;
    wake.start(20);
    while (!widget.isNull() && !top.isNull() && widget->isVisible() && !onScreen() && timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace

BOOL UpdateWindow(HWND hWnd) noexcept {
    const platform::WindowGuard window(hWnd);
    if (!window) return FALSE;
    if (QWidget* pWidget = hWnd->Widget(); pWidget != nullptr && pWidget->isWindow() && pWidget->isVisible()) {
        // The wait, and the posted events that lay the widgets out before
        // they paint, deliver whatever else is queued: a close, say, whose
        // deferred deletion may come in the same delivery.
        WaitUntilShownOnScreen(pWidget);
        if (window) QCoreApplication::sendPostedEvents();
        if (!window) return FALSE;
    }
    hWnd->PaintIfPending();
    return window ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) noexcept {
    if (hWnd == nullptr) return FALSE;
    // Showing creates the native windows, an OpenGL view's among them.
    platform::FinishDriverWarmUp();
    const bool bShow = nCmdShow != SW_HIDE;
    if (QWidget* pWidget = hWnd->Widget(); pWidget != nullptr && pWidget->isWindow()) {
        pWidget->setVisible(bShow);
        if (bShow) pWidget->activateWindow();
    } else if (QWindow* pWindow = hWnd->NativeWindow()) {
        pWindow->setVisible(bShow);
    } else if (pWidget != nullptr) {
        pWidget->setVisible(bShow);
    }
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* lpRect) noexcept {
    if (hWnd == nullptr || lpRect == nullptr) return FALSE;
    int cx = 0;
    int cy = 0;
    hWnd->ClientSize(cx, cy);
    *lpRect = RECT{0, 0, cx, cy};
    return TRUE;
}

CWnd* AfxWndFromHandle(HWND hWnd) noexcept { return hWnd ? hWnd->m_pWnd : nullptr; }

namespace platform {

bool ShouldFail(testing::Fault fault) noexcept {
    int& n = g_faults[static_cast<std::size_t>(fault)];
    if (n == 0) return false;
    --n;
    return true;
}

void LogEvent(testing::Event event, UINT nMessage) noexcept {
    g_log[g_nLogged % kLogSize] = testing::LoggedEvent{event, nMessage};
    ++g_nLogged;
}

namespace testing {

void FailNext(Fault fault, int nTimes) noexcept { g_faults[static_cast<std::size_t>(fault)] = nTimes; }
void ClearFaults() noexcept { g_faults.fill(0); }

std::size_t EventCount() noexcept { return g_nLogged < kLogSize ? g_nLogged : kLogSize; }

LoggedEvent EventAt(std::size_t i) noexcept {
    const std::size_t first = g_nLogged < kLogSize ? 0 : g_nLogged - kLogSize;
    return g_log[(first + i) % kLogSize];
}

void ClearEvents() noexcept { g_nLogged = 0; }

int CountEvents(Event event, UINT nMessage) noexcept {
    int n = 0;
    for (std::size_t i = 0; i < EventCount(); ++i) {
        const LoggedEvent e = EventAt(i);
        if (e.event == event && (nMessage == 0 || e.nMessage == nMessage)) ++n;
    }
    return n;
}

void PumpEvents() noexcept {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitUntilExposed(HWND hWnd, int nTimeoutMs) noexcept {
    const WindowGuard window(hWnd);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!window) return false;
        QWindow* pWindow = hWnd->NativeWindow();
        if (pWindow == nullptr && hWnd->Widget() != nullptr) pWindow = hWnd->Widget()->windowHandle();
        if (pWindow != nullptr && platform::IsOnScreen(pWindow)) {
            PumpEvents();
            return static_cast<bool>(window);
        }
        if (timer.elapsed() > nTimeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

}  // namespace testing
}  // namespace platform
