#include "windows/wayland/ViewPointerRoute.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// A workaround for how Qt 6.4's Wayland plug-in and weston 10's shells meet
// (measured with Qt 6.4.2 and weston 10.0.1, desktop and kiosk shells):
// a left or right click makes weston give the keyboard focus to the very
// surface under the pointer, a view's subsurface included, and the plug-in
// counts a window active only while its own surface has the keyboard focus.
// A click in the view thus left its frame inactive: its title bar, which
// the plug-in draws, turned grey, as if the application had lost the focus.
// A surface whose input region is empty is never under the pointer, so the
// click lands on the frame's surface, which keeps the keyboard focus; the
// view's container, a widget of the frame there, hands the pointer's events
// on to the view unchanged (the two cover each other exactly, in the same
// units) and takes the keyboard focus as any widget does on a click.
// WaylandNestedTest.AClickInTheViewLeavesTheFrameActive fails without it.
class PointerRoute final : public QObject {
public:
    PointerRoute(QWindow& view, QWidget& container) : QObject(&container), m_pView(&view) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (m_pView.isNull()) break;
            // The view accepts what it handles; the rest goes on to the
            // container as before (the frame's own handling).
            pEvent->setAccepted(false);
            QCoreApplication::sendEvent(m_pView.data(), pEvent);
            if (pEvent->isAccepted()) return true;
            break;
        default: break;
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    QPointer<QWindow> m_pView;
};

}  // namespace

void RoutePointerThroughContainer(QWindow& view, QWidget& container) {
    // Qt's mask is the surface's input region; an empty mask would mean no
    // mask at all, so it is one pixel outside the surface.
    view.setMask(QRegion(-1, -1, 1, 1));
    // The plug-in makes the mask the surface's opaque region as well, so the
    // compositor now blends the view over what the frame shows beneath it.
    // The view's pixels are premultiplied; over black, blending gives them
    // exactly as an opaque surface shows them, whatever their alpha.
    QPalette palette = container.palette();
    palette.setColor(QPalette::Window, Qt::black);
    container.setPalette(palette);
    container.setAutoFillBackground(true);
    // Moves without a button too, as the view's own surface had them.
    container.setMouseTracking(true);
    container.installEventFilter(new PointerRoute(view, container));
}

}  // namespace platform
