#include "select/LogonSettings.h"

#include "settings/ProgramSettings.h"
#include "platform/IniFile.h"

namespace rendo::select {

LogonSettings LoadLogonSettings(const std::filesystem::path& programFolder)
{
    const platform::IniFile ini(settings::ProgramSettingsFile(programFolder));
    LogonSettings s;
    s.AdminResetKey = ini.readString("Logon", "AdminResetKey");
    s.AdminInstallPassword = ini.readString("Logon", "AdminPassword");
    return s;
}

} // namespace rendo::select
