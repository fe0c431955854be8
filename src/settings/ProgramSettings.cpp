#include "settings/ProgramSettings.h"

#include "platform/IniFile.h"

namespace rendo::settings {

ProgramSettings LoadProgramSettings(const std::filesystem::path& programFolder)
{
    const platform::IniFile ini(programFolder / kProgramSettingsFile);
    ProgramSettings s;
    s.DefaultDbUser = ini.readString("Database", "DefaultUser");
    s.DefaultDbPassword = ini.readString("Database", "DefaultPassword");
    return s;
}

std::string LoadDataPasswordKey(const std::filesystem::path& programFolder)
{
    return platform::IniFile(programFolder / kProgramSettingsFile).readString("Database", "DataPasswordKey");
}

} // namespace rendo::settings
