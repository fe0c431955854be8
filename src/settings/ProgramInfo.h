#pragma once
// What every program says about itself: the product version it was built as,
// and, for its --help text, where it finds the files it ships with.

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace rendo::settings {

// The product version the programs were built as, such as "0.1.0".
std::string_view ProductVersion();

// The name of the wizard's desktop entry without ".desktop", which its
// windows carry so that desktops show them with its icon.
std::string_view DesktopEntryId();

// When `--version` is the first argument, prints "PROGRAM (rendo) VERSION" to
// `out` and answers true: the program then ends with status 0.
bool AnswerVersion(std::string_view program, int argc, const char* const* argv, std::ostream& out);

// The "Environment:" paragraph of a --help text for the variables named, in
// that order.
std::string EnvironmentHelp(std::initializer_list<std::string_view> variables);

// The "Files:" paragraph of a --help text: where the settings files named in
// `settingsFiles` (e.g. "AppInfo.ini, rendo.ini") and the read-only data in
// `dataFiles` (empty: none) are looked for.
std::string FilesHelp(std::string_view settingsFiles, std::string_view dataFiles);

} // namespace rendo::settings
