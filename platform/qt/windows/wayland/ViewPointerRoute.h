// Internal: on Wayland, the pointer's way to a view through its frame's
// surface (windows/ViewWindow.cpp takes it when the window system is
// Wayland). Only platform sources include this.
#pragma once

class QWidget;
class QWindow;

namespace platform {

// Makes pView's surface take no pointer input, so that the compositor sends
// the pointer's events over the view to the frame's own surface, and has
// pContainer (the widget that places pView, covering it exactly) hand them
// to pView. Before pView is shown.
void RoutePointerThroughContainer(QWindow& view, QWidget& container);

}  // namespace platform
