// Internal: the user-interface font. Only platform sources include this.
#pragma once

#include <QStringList>

namespace platform {

// Installed Japanese user-interface fonts, most preferred first: the
// application font, and the substitute for fonts a resource names that the
// system does not have (such as "MS UI Gothic").
const QStringList& JapaneseUiFamilies();

}  // namespace platform
