// Internal: resources in the window system's units, translated to the
// toolkit's. Menus, toolbars, accelerators and the status bar are built from
// these, in one place each.
#pragma once

#include "AfxTypes.h"
#include "Resources.h"

#include <QImage>
#include <QKeySequence>
#include <QString>
#include <span>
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

// The text of recent-file entry nIndex (0 the most recent): its number as
// mnemonic, then the path with any '&' doubled so it shows as written.
QString RecentFileItemText(int nIndex, std::string_view path);

// The key sequence of one accelerator entry; empty for an entry this
// platform cannot express (a character entry without FVIRTKEY, an unknown
// virtual key). ACCEL_END is ignored.
QKeySequence AccelKeySequence(BYTE fVirt, WORD key);

// A toolbar resource: version 1, image width and height, item count, then
// the item ids (0 for a separator). False when the words are not that.
struct ToolbarLayout {
    int cx = 0;
    int cy = 0;
    std::vector<UINT> ids;
};
bool ParseToolbarResource(std::span<const WORD> words, ToolbarLayout& layout);

// Image nSlot of a button strip (images side by side, cx wide), with the
// light grey button face (192, 192, 192) made transparent so the button
// shows its own face there. Null when the strip has no such slot.
QImage ToolbarImage(const QImage& strip, int nSlot, int cx, int cy);

}  // namespace platform
