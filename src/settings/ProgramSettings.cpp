/*
 * Maps a program folder to its rendo.ini through InstallLayout and reads the [Database] keys from
 * it. Each loader builds its own IniFile on that path, so LoadProgramSettings and
 * LoadDataPasswordKey need no call order and share no state.
 */
#include "settings/ProgramSettings.h"

#include "platform/IniFile.h"
#include "platform/InstallLayout.h"

namespace rendo::settings {

std::filesystem::path ProgramSettingsFile(const std::filesystem::path& programFolder)
{
    return platform::InstallLayout::ForProgramFolder(programFolder).SettingsFile(kProgramSettingsFile);
}

ProgramSettings LoadProgramSettings(const std::filesystem::path& programFolder)
{
    const platform::IniFile ini(ProgramSettingsFile(programFolder));
    ProgramSettings s;
    s.DefaultDbUser = ini.readString("Database", "DefaultUser");
    s.DefaultDbPassword = ini.readString("Database", "DefaultPassword");
    return s;
}

std::string LoadDataPasswordKey(const std::filesystem::path& programFolder)
{
    return platform::IniFile(ProgramSettingsFile(programFolder)).readString("Database", "DataPasswordKey");
}

} // namespace rendo::settings
