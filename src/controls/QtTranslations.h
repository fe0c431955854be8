#pragma once
// Qt's own texts (the file dialog's labels and buttons, standard buttons) in
// the user's language, from the translations Qt ships.

#include <QLocale>

namespace rendo::controls {

// Loads qtbase_<language> for `locale` from Qt's translation folder into the
// application, replacing one installed before. False when Qt has no
// translation for it (English needs none) or none is installed.
bool InstallQtTranslations(const QLocale& locale = QLocale());

} // namespace rendo::controls
