// Internal: what assistive technology (screen readers, through AT-SPI on
// this system) is told about the framework's windows. Only platform sources
// include this.
//
// The toolkit names most widgets well by itself; these are the exceptions:
// - Menu items: the toolkit would name them by their whole text, accelerator
//   and mnemonic marks included ("新規作成\tCtrl+N(N)"). Here the name is the
//   text before the tab without mnemonic marks ("新規作成"), the accelerator
//   goes to the item's key binding with the mnemonic ("N;;Ctrl+N": mnemonic,
//   no full path, accelerator), and a recent-file entry is named by what it
//   shows and described by its whole path. The accelerator is not made the
//   action's toolkit shortcut: the frame already has one window-wide
//   shortcut per accelerator, and a second for the same key would make
//   every accelerator ambiguous (it would then run nothing).
// - Some widgets the toolkit gives no fitting role: a view's container (an
//   unnamed filler otherwise) is a graphic, which the frame names after its
//   document; a toolbar's separators are separators.
#pragma once

#include <QAccessible>
#include <QString>

class QAction;
class QWidget;

namespace platform {

// Installs the toolkit hook that makes the interfaces above; idempotent,
// and it costs nothing until an assistive technology asks.
void InstallAccessibility();

// Marks a menu action (an item, or a pop-up's own action in its parent) of a
// frame's menus. accessibleName and description, where not empty, replace
// what the text would give (recent-file entries).
void MarkMenuAction(QAction* pAction, const QString& accessibleName = {}, const QString& description = {});

// The role screen readers are told for pWidget. Set before the widget is
// shown: the toolkit keeps the interface it first made for a widget.
void SetAccessibleRole(QWidget* pWidget, QAccessible::Role role);

}  // namespace platform
