#pragma once
// Where the files that ship with the programs are found. Beside the program
// comes first, so a build folder keeps working as it is; then the places of an
// installation: the settings an administrator edits (rendo.ini, AppInfo.ini)
// in PREFIX/etc/rendo, which is /etc/rendo for a /usr installation, and
// read-only data (progress.avi, the SQL scripts) in PREFIX/share/rendo.
// PREFIX is the folder above the program's bin folder, so a program run from a
// build folder never reads the machine's /etc/rendo.

#include <filesystem>
#include <string_view>

namespace rendo::platform {

struct InstallLayout {
    std::filesystem::path programFolder;
    // Empty when the program does not lie in an installation's bin folder.
    std::filesystem::path settingsFolder;
    std::filesystem::path dataFolder;

    // The layout of the program whose folder is `programFolder`.
    static InstallLayout ForProgramFolder(const std::filesystem::path& programFolder);
    // The layout of the running program.
    static InstallLayout ForRunningProgram();

    // The file or folder `name` beside the program, else in the settings
    // (data) folder. When neither has it, the path beside the program, so that
    // callers report and create it where it was always looked for first.
    std::filesystem::path SettingsFile(std::string_view name) const;
    std::filesystem::path DataFile(std::string_view name) const;
};

} // namespace rendo::platform
