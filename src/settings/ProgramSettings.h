#pragma once
// Settings of this program that ship in rendo.ini, in place of values that
// would otherwise be built into the code.

#include <filesystem>
#include <string>

namespace rendo::settings {

struct ProgramSettings {
    // Database account a new client settings file receives, and the values
    // used when a client settings file lacks them.
    std::string DefaultDbUser;
    std::string DefaultDbPassword;
};

inline constexpr const char* kProgramSettingsFile = "rendo.ini";

// rendo.ini of the program in `programFolder`: the one beside it, else the one
// of its installation (platform::InstallLayout).
std::filesystem::path ProgramSettingsFile(const std::filesystem::path& programFolder);

// Reads rendo.ini; a missing file or key gives empty values.
ProgramSettings LoadProgramSettings(const std::filesystem::path& programFolder);

// The key of the data sets' data password cipher ([Database] DataPasswordKey).
std::string LoadDataPasswordKey(const std::filesystem::path& programFolder);

} // namespace rendo::settings
