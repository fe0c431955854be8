#include "app/CommandEnvironment.h"

#include "platform/Folders.h"
#include "settings/ClientSettingsFile.h"

#include <system_error>

namespace rendo::app {
namespace {

std::filesystem::path below(const std::filesystem::path& root, const std::string& windowsSubPath)
{
    std::string sub = platform::toSlashes(windowsSubPath);
    sub.erase(0, sub.find_first_not_of('/'));
    return root / sub;
}

} // namespace

CommandEnvironment LoadCommandEnvironment()
{
    CommandEnvironment env;
    // The profile beside the program when there is one, else the standard edition.
    env.programFile = platform::programFile();
    env.info = settings::BuiltInAppInfo();
    if (settings::ReadAppInfo(env.programFile, env.info) != settings::kAppInfoRead)
        env.info = settings::BuiltInAppInfo();
    env.constants = LoadProfileConstants(env.info, settings::OemEditionFlag(env.info.OEM));
    env.settings = settings::LoadProgramSettings(env.programFile.parent_path());

    data::TSystemDef& sys = env.sys;
    sys.Mode = data::DataMode::StandAlone;
    sys.GroupId = 10000;
    sys.ComputerName = platform::computerName();
    sys.OperatorName = platform::userName();
    sys.ProgramFolder = env.programFile.parent_path();
    sys.DataFolder = below(platform::commonAppDataFolder(), env.constants.DataSubPath);
    // The installation's database account, as the wizard would log on with it.
    settings::ClientSettingsFile(sys.DataFolder / (env.constants.ClientSettingsName + ".ini"), env.settings)
        .LoadModeSection(sys, data::DataMode::StandAlone);
    sys.ServerName.clear();
    if (sys.DbUser.empty())
        sys.DbUser = "SYSDBA";
    sys.LogFolder = sys.DataFolder / "log";
    std::error_code ec;
    std::filesystem::create_directories(sys.LogFolder, ec); // without it failures are only shown, not logged

    env.files.systemDatabase = env.constants.SystemDatabaseFile;
    env.files.dataSetDatabase = env.constants.DataSetDatabaseFile;
    env.files.dataSetBackup = env.constants.DataSetBackupFile;
    return env;
}

void StderrMessages::Show(data::DialogType, const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        if (c == '\r')
            c = '\n';
    while (!s.empty() && s.back() == '\n')
        s.pop_back();
    err_ << s << '\n';
}

} // namespace rendo::app
