// Internal: what the user-interface thread does just before the toolkit's
// application object is destroyed. Only platform sources include this.
#pragma once

namespace platform {

// On Wayland with Qt 6.4, waits (a second at most) until the toolkit's
// event-reading threads are all blocked in poll(), so that its teardown
// cannot deadlock (see ToolkitEnd.cpp). Elsewhere, returns at once. Nothing that processes
// events may run between this and the teardown.
void SettleToolkitReaders() noexcept;

}  // namespace platform
