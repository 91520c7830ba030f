// Internal: resources in the window system's units, translated to the
// toolkit's. Menus, toolbars, accelerators and the status bar are built from
// these, in one place each.
#pragma once

#include "AfxTypes.h"
#include "Resources.h"

#include <QImage>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A command string: the status-bar prompt up to the first line feed, the
// tool tip after it (empty when there is no line feed).
struct CommandString {
    QString prompt;
    QString tip;
};
CommandString SplitCommandString(std::string_view text);

// A menu text for the toolkit. The toolkit reads '&' (mnemonic, "&&" a
// literal ampersand) and '\t' (accelerator text, drawn at the right edge)
// as the resource does, so the text passes unchanged; a mnemonic written
// after the accelerator text, as in "Copy\tCtrl+C(&C)", still works.
QString MenuItemText(std::string_view text);

// The name of a toolbar button for command nID: its tool tip, else the name
// of the menu item for the same command, else the framework's own name for
// a standard command (the Print button has neither tip nor menu item), else
// "".
QString ButtonAccessibleName(const QString& tip, const QString& menuItemName, UINT nID);

// What the recent-file entries show after their number (RecentFileItemText
// of MenuText.h), one per path and in the same order, as desktop
// applications name recent files: the file name where no other
// entry has the same one, else the path with "~" for the home folder (home:
// its path, "" or "/" for none). Either is shortened in the middle to at most
// nMaxWidth as width measures a text. In a path the folders keep what they
// need up to a third of that room, and whole folders give way from the
// middle, the one holding the file and the first one staying longest; a file
// name too long for its room loses characters from its middle. An ellipsis
// "…" stands where anything was left out.
std::vector<QString> RecentFileDisplayNames(const std::vector<std::string>& paths, const QString& home, int nMaxWidth,
                                            const std::function<int(const QString&)>& width);

// The key sequence of one accelerator entry; empty for an entry this
// platform cannot express (a character entry without FVIRTKEY, an unknown
// virtual key). ACCEL_END is ignored.
QKeySequence AccelKeySequence(BYTE fVirt, WORD key);

// Image nSlot of a button strip (images side by side, cx wide), with the
// light grey button face (192, 192, 192) made transparent so the button
// shows its own face there. Null when the strip has no such slot.
QImage ToolbarImage(const QImage& strip, int nSlot, int cx, int cy);

}  // namespace platform
