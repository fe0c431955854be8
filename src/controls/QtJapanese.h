#pragma once
// Qt's own texts (standard buttons, the file dialog, the edit menu of text
// fields) in Japanese, like every other text of the windows.

#include <memory>

class QTranslator;

namespace rendo::controls {

// Installs Qt's Japanese translations into the application and answers them;
// they stay in effect while the answer lives. Null when the system has none.
std::unique_ptr<QTranslator> InstallQtJapanese();

} // namespace rendo::controls
