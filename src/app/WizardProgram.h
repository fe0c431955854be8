#pragma once
// The wizard's program body: refuses to run beside the source product, its
// tools or another copy of itself, then creates the window, lets it set
// itself up, runs until it closes and answers the close code as the exit
// status (0 file created, 1 cancelled, 2 failed).

#include "app/MainForm.h"

#include <filesystem>
#include <string>
#include <vector>

class QApplication;

namespace rendo::app {

// The named locks of the source product, its tools and this program.
inline constexpr const char* kSourceProductLock = "KESTOVA000";
inline constexpr const char* kSourceToolsLock = "KESTOVA_TOOLS";
inline constexpr const char* kWizardLock = "ORVINEL_RENDO";

// Runs the program with a widget application already made. `options`
// carries the arguments, the program file and, for tests, replacements.
int RunWizardProgram(WizardOptions options);

// What the program sets up in its application before the window: fonts and
// Qt's translations for the user's language.
void PrepareWizardApplication(QApplication& app);

// main(): makes the application and runs the program.
int WizardMain(int argc, char** argv);

} // namespace rendo::app
