// Internal: what a menu text says besides what it shows, in the form the
// resources write it (MenuItemTemplate::text, UTF-8): the name of its item
// and its accelerator text without the mnemonic marks, its mnemonic, and
// the text of a recent-file entry. Every backend names items and writes
// recent-file entries with these, so that they agree on every system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The name of a menu item is the part of its text before the accelerator
// text ('\t'), its accelerator text the part after the tab ("" without
// one), each without the mnemonic marks and without white space at either
// end (Unicode's, the ideographic space among it). "&&" is a literal '&',
// a single '&' goes, and a mnemonic written in brackets goes whole, "(&A)"
// or the full-width "（&A）": "名前を付けて保存(&A)..." names
// "名前を付けて保存...", "Save (&S)\tCtrl+S" names "Save".
std::string MenuAccessibleName(std::string_view text);
std::string MenuAcceleratorText(std::string_view text);

// The mnemonic of a menu text: the character after its first single '&',
// wherever it stands (after the accelerator text too), "" for none. An
// ASCII letter comes in upper case; any other character as written, since
// case beyond ASCII is the toolkit's or system's knowledge.
std::string MenuMnemonic(std::string_view text);

// The text of recent-file entry nIndex (0 the most recent): its number
// from 1 as the mnemonic, a space, then what the entry shows (the backend
// chooses and shortens it) with every '&' doubled so that it shows as
// written.
std::string RecentFileItemText(int nIndex, std::string_view shown);

}  // namespace platform
