// Internal: how the process ends when its display goes away (the X server
// or the Wayland compositor dies or is killed), at whatever moment: one
// line of its own on standard error naming the display, and status 1. Not
// the toolkit's or Xlib's English and their exit() (whose static
// destructors crash beside threads still at work), not a crash of the
// OpenGL driver or the toolkit on a reply that never came. See
// DisplayLoss.cpp for the faults this covers. Only platform sources
// include this.
#pragma once

#include <QtGlobal>

#include <string>

class QString;

namespace platform {

// Before the toolkit connects: the displays it was told of (the values of
// DISPLAY, or the -display switch, and of WAYLAND_DISPLAY; empty when not
// named). From now on a fault or abort once none of them accepts a
// connection any more ends the process with the line naming them.
void CatchDisplayLoss(const std::string& strXDisplay, const std::string& strWaylandDisplay) noexcept;

// Once the toolkit has connected, on the user-interface thread: the line
// names the display it connected to, whose connection is what is watched
// from now on, and every message of the toolkit's is checked for a lost
// connection first, then given to next.
// The handler that held the start's messages is replaced in one step: the
// toolkit's own threads (its Wayland event reader) may find the broken
// connection at any moment, and no default handler may be in place to
// write its words instead of our line. Ends the process at once when the
// display has gone already (what the toolkit said while it started then
// goes unsaid).
void WatchDisplayConnection(QtMessageHandler next) noexcept;

// For a message of the toolkit's while it starts: ends the process with
// the line when it is the toolkit's word that its connection broke.
void EndIfConnectionBroke(const QString& text) noexcept;

}  // namespace platform
