#include "windows/ViewWindow.h"

#include "windows/Accessibility.h"
#include "windows/wayland/ViewPointerRoute.h"
#include "WinUser.h"
#include "WindowSystem.h"

#include <QExposeEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The device pixel under a position in device pixels. The toolkit hands
// positions over in logical pixels, so at a fractional ratio the device
// position comes back with rounding noise; a point within 1/1024 pixel
// below a pixel's edge is taken as on it.
WORD ToWord16(qreal v) noexcept {
    const long n = std::lround(std::floor(v + 1.0 / 1024));
    return static_cast<WORD>(static_cast<std::int16_t>(std::clamp<long>(n, -32768, 32767)));
}

UINT KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) noexcept {
    UINT n = 0;
    if (buttons & Qt::LeftButton) n |= MK_LBUTTON;
    if (buttons & Qt::RightButton) n |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) n |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) n |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) n |= MK_CONTROL;
    return n;
}

// The toolkit's Wayland platforms make a native child window a subsurface
// and never send it an expose event of its own (only top-level windows are
// configured by the compositor), though it shows whenever its parent does.
bool ChildWindowsGetNoExpose() noexcept { return CurrentWindowSystem() == WindowSystem::Wayland; }

const QWindow* TopLevelOf(const QWindow* pWindow) noexcept {
    while (pWindow->parent() != nullptr) pWindow = pWindow->parent();
    return pWindow;
}

}  // namespace

bool IsOnScreen(const QWindow* pWindow) noexcept {
    if (pWindow == nullptr) return false;
    if (pWindow->isExposed()) return true;
    if (!ChildWindowsGetNoExpose() || !pWindow->isVisible()) return false;
    const QWindow* pTop = TopLevelOf(pWindow);
    return pTop != pWindow && pTop->isExposed();
}

ViewWindow::ViewWindow(CWnd* pWnd) : platform::NativeWindow(pWnd), m_pDC(new SurfaceDC) {
    setSurfaceType(QSurface::OpenGLSurface);
    // A top-level view (tests, benchmarks) gets no frame drawn by the toolkit
    // on Wayland: a decorated window is drawn through an intermediate
    // framebuffer, which the direct buffer swap (surfaces/WinGL.cpp) would not show.
    if (ChildWindowsGetNoExpose()) setFlag(Qt::FramelessWindowHint);
    // On X11 the keyboard focus stays with the frame's window, where the
    // frame's widgets and accelerators are; the container holds the
    // widgets' focus for the view (mousePressEvent, eventFilter). Taken by
    // the view's own window, the focus went where no screen reader heard of
    // it, and Tab went nowhere. On Wayland the view's surface takes no input
    // (RoutePointerThroughContainer), and the container's hand-over of its
    // focus to the view is what keeps a newly shown frame active (Qt 6.4.2:
    // without it the frame's title bar shows inactive from the start).
    if (CurrentWindowSystem() == WindowSystem::X11) setFlag(Qt::WindowDoesNotAcceptFocus);
    m_pDC->m_pSurface = this;
    // A zero-interval timer fires once the events already queued are handled,
    // so the frame follows the input that requested it with no fixed delay,
    // and any number of requests before it cost one paint.
    m_paintTimer.setSingleShot(true);
    m_paintTimer.setInterval(0);
    QObject::connect(&m_paintTimer, &QTimer::timeout, this, [this] { PaintIfPending(); });
}

ViewWindow::~ViewWindow() {
    Detach();
    m_pDC->m_pSurface = nullptr;
    ReleaseSurfaceDC(m_pDC);
}

void ReleaseSurfaceDC(SurfaceDC* pDC) noexcept {
    if (--pDC->m_nRefs == 0) delete pDC;
}

void ViewWindow::Embed(QWidget* pParent) {
    // The container places the native OpenGL window among the frame's widgets.
    m_pContainer = QWidget::createWindowContainer(this, pParent);
    m_pContainer->setFocusPolicy(Qt::StrongFocus);
    m_pContainer->setMinimumSize(1, 1);
    SetAccessibleRole(m_pContainer, QAccessible::Graphic);
    m_pContainer->installEventFilter(this);
    if (CurrentWindowSystem() == WindowSystem::Wayland) RoutePointerThroughContainer(*this, *m_pContainer);
}

void ViewWindow::SetAccessibleName(std::string_view name) {
    if (m_pContainer != nullptr) m_pContainer->setAccessibleName(ToQString(name));
}

void ViewWindow::SetAccessibleDescription(std::string_view description) {
    if (m_pContainer != nullptr) m_pContainer->setAccessibleDescription(ToQString(description));
}

void ViewWindow::Destroy() noexcept {
    // A container owns the window it shows; deleting it deletes this.
    if (QWidget* pContainer = m_pContainer) {
        m_pContainer = nullptr;
        delete pContainer;
    } else {
        delete this;
    }
}

HDC ViewWindow::AcquireDC() noexcept {
    ++m_pDC->m_nRefs;
    LogEvent(testing::Event::GetDC);
    return m_pDC;
}

void ViewWindow::RequestPaint(bool bErase) noexcept {
    m_bErasePending = m_bErasePending || bErase;
    if (m_bPaintPending) return;
    m_bPaintPending = true;
    m_paintTimer.start();
}

bool ViewWindow::PaintIfPending() noexcept {
    if (!m_bPaintPending) return false;
    Paint();
    return true;
}

void ViewWindow::Paint() {
    m_bPaintPending = false;
    m_paintTimer.stop();
    WatchTopLevel();
    // A request while not on screen is dropped: the expose that brings the
    // window on screen repaints it whole.
    if (!IsOnScreen(this) || m_pWnd == nullptr) return;
    if (m_bErasePending) {
        m_bErasePending = false;
        // A handler may destroy its own window.
        const WindowGuard window(this);
        Send(WM_ERASEBKGND, reinterpret_cast<WPARAM>(m_pDC), 0);
        if (!window) return;
    }
    LogEvent(testing::Event::Paint);
    Send(WM_PAINT, 0, 0);
}

bool ViewWindow::event(QEvent* pEvent) {
    // Qt's own update requests would come about 5 ms late; paints come only
    // from RequestPaint and expose events here.
    if (pEvent->type() == QEvent::UpdateRequest) return true;
    // Nothing can be dropped here. Qt 6.4 hands a window the moves of a drag
    // from another application already accepted, and QWindow leaves them so:
    // the source would be told a move was done, and a file manager then
    // deletes the file. The widgets around refuse through their acceptDrops.
    if (pEvent->type() == QEvent::DragEnter || pEvent->type() == QEvent::DragMove || pEvent->type() == QEvent::Drop) {
        pEvent->ignore();
        return true;
    }
    if (pEvent->type() == QEvent::Show) WatchTopLevel();
    // A window moved to an output of another scale keeps its logical size,
    // so no resize event may come; its device pixels changed all the same.
    if (pEvent->type() == QEvent::ScreenChangeInternal) {
        const bool bHandled = QWindow::event(pEvent);
        SendSizeIfChanged();
        return bHandled;
    }
    return QWindow::event(pEvent);
}

void ViewWindow::WatchTopLevel() {
    if (!ChildWindowsGetNoExpose()) return;
    QWindow* pTop = const_cast<QWindow*>(TopLevelOf(this));
    if (pTop == this) pTop = nullptr;
    if (pTop == m_pWatchedTopLevel) return;
    if (m_pWatchedTopLevel) m_pWatchedTopLevel->removeEventFilter(this);
    m_pWatchedTopLevel = pTop;
    if (pTop != nullptr) pTop->installEventFilter(this);
}

bool ViewWindow::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // The container would pass the focus it gets on to this window, which
    // takes none on X11 (the toolkit warns of the attempt): it keeps it.
    if (pEvent->type() == QEvent::FocusIn && pWatched == m_pContainer && (flags() & Qt::WindowDoesNotAcceptFocus))
        return true;
    // The top-level window's expose is this window's: the whole client area
    // is repainted, erased first, once the top-level has handled its own.
    if (pEvent->type() == QEvent::Expose && pWatched == m_pWatchedTopLevel && m_pWatchedTopLevel->isExposed())
        RequestPaint(true);
    return QWindow::eventFilter(pWatched, pEvent);
}

void ViewWindow::exposeEvent(QExposeEvent*) {
    if (!isExposed()) return;
    m_bPaintPending = true;
    m_bErasePending = true;
    Paint();
}

UINT ViewWindow::Dpi() const noexcept {
    return static_cast<UINT>(std::lround(USER_DEFAULT_SCREEN_DPI * devicePixelRatio()));
}

void ViewWindow::resizeEvent(QResizeEvent*) {
    WatchTopLevel();
    SendSizeIfChanged();
}

void ViewWindow::SendSizeIfChanged() {
    int cx = 0;
    int cy = 0;
    ClientSize(cx, cy);
    const UINT nDpi = Dpi();
    if (cx == m_nLastWidth && cy == m_nLastHeight && nDpi == m_nLastDpi) return;
    m_nLastWidth = cx;
    m_nLastHeight = cy;
    m_nLastDpi = nDpi;
    const WindowGuard window(this);
    Send(WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(std::clamp(cx, 0, 65535)), static_cast<WORD>(std::clamp(cy, 0, 65535))));
    if (!window) return;
    // Every size change repaints the whole client area; the view asks for none.
    RequestPaint(false);
}

void ViewWindow::SendMouse(UINT nMessage, QMouseEvent* pEvent) {
    const qreal dpr = devicePixelRatio();
    const QPointF p = pEvent->position() * dpr;
    Send(nMessage, KeyState(pEvent->buttons(), pEvent->modifiers()), MAKELPARAM(ToWord16(p.x()), ToWord16(p.y())));
    pEvent->accept();
}

void ViewWindow::mousePressEvent(QMouseEvent* pEvent) {
    // A click takes the keyboard focus, as a widget takes it on a click: the
    // container gets the widgets' focus, and on X11 the frame's window is
    // activated (the toolkit activates no window that takes no focus; on
    // Wayland the compositor activates on a click, and a client cannot).
    if (m_pContainer != nullptr) {
        if (CurrentWindowSystem() == WindowSystem::X11 && !m_pContainer->isActiveWindow())
            m_pContainer->activateWindow();
        if (!m_pContainer->hasFocus()) m_pContainer->setFocus(Qt::MouseFocusReason);
    }
    switch (pEvent->button()) {
        case Qt::LeftButton: SendMouse(WM_LBUTTONDOWN, pEvent); break;
        case Qt::MiddleButton: SendMouse(WM_MBUTTONDOWN, pEvent); break;
        case Qt::RightButton: SendMouse(WM_RBUTTONDOWN, pEvent); break;
        default: pEvent->ignore(); break;
    }
}

void ViewWindow::mouseReleaseEvent(QMouseEvent* pEvent) {
    switch (pEvent->button()) {
        case Qt::LeftButton: SendMouse(WM_LBUTTONUP, pEvent); break;
        case Qt::MiddleButton: SendMouse(WM_MBUTTONUP, pEvent); break;
        case Qt::RightButton: SendMouse(WM_RBUTTONUP, pEvent); break;
        default: pEvent->ignore(); break;
    }
}

void ViewWindow::mouseMoveEvent(QMouseEvent* pEvent) { SendMouse(WM_MOUSEMOVE, pEvent); }

void ViewWindow::wheelEvent(QWheelEvent* pEvent) {
    const int nDelta = pEvent->angleDelta().y();
    if (nDelta == 0) {
        pEvent->ignore();
        return;
    }
    const qreal dpr = devicePixelRatio();
    const QPointF p = pEvent->globalPosition() * dpr;
    const WORD wDelta = static_cast<WORD>(static_cast<std::int16_t>(std::clamp(nDelta, -32768, 32767)));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(KeyState(pEvent->buttons(), pEvent->modifiers())), wDelta),
         MAKELPARAM(ToWord16(p.x()), ToWord16(p.y())));
    pEvent->accept();
}

}  // namespace platform
