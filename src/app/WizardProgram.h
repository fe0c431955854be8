#pragma once
// The wizard's program body: refuses to run beside the source product, its
// tools or another copy of itself, then creates the window, lets it set
// itself up, runs until it closes and answers the close code as the exit
// status (0 file created, 1 cancelled, 2 failed).

#include "app/MainForm.h"

#include <filesystem>
#include <string>
#include <vector>

namespace rendo::app {

// The named locks of the source product, its tools and this program.
inline constexpr const char* kSourceProductLock = "KESTOVA000";
inline constexpr const char* kSourceToolsLock = "KESTOVA_TOOLS";
inline constexpr const char* kWizardLock = "ORVINEL_RENDO";

// Runs the program with a widget application already made. `options`
// carries the arguments, the program file and, for tests, replacements.
int RunWizardProgram(WizardOptions options);

// main(): answers --help and --version, else makes the application with
// Qt's own texts in Japanese and runs the program.
int WizardMain(int argc, char** argv);

} // namespace rendo::app
