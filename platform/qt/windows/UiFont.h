// Internal: the user-interface font. Only platform sources include this.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QGuiApplication;

namespace platform {

// The families of the user-interface font, most preferred first: the
// desktop's own font (desktopFamily, the family its font resolves to) where
// it has Japanese glyphs, then the proportional Japanese faces IPAPGothic and
// Noto Sans CJK JP, each only where coversJapanese says it is installed with
// Japanese glyphs. Empty when none is.
//
// Every string the interface lays out, Latin and Japanese alike, is then
// found in the first family or, for the odd glyph it lacks, in a later one
// the toolkit already has open: naming families keeps text layout from
// asking fontconfig for a fallback (a slow search through every installed
// font) for each string. Fixed-pitch faces such as IPAGothic are not
// offered: their Latin letters all have one width, which reads badly in
// menus and dialogs.
QStringList ChooseUiFamilies(const QString& desktopFamily, const std::function<bool(const QString&)>& coversJapanese);

// Makes the application font the desktop's font (its size and weight) in
// the families ChooseUiFamilies gives for the installed fonts. Called once,
// when the toolkit's application object is new and its font still the
// desktop's.
void SetUpUiFont(QGuiApplication& app);

// The families SetUpUiFont chose (empty before, or when no installed font
// has Japanese glyphs); also the substitute for fonts a resource names that
// the system does not have (such as "MS UI Gothic").
const QStringList& JapaneseUiFamilies();

}  // namespace platform
