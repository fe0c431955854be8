// Prints the start-up environment: what the wizard and the exporter see
// before any database is opened.

#include "settings/AppInfo.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"
#include "settings/Environment.h"
#include "platform/Folders.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

// Message texts use "\r" as the line break of the original platform.
std::string forTerminal(std::string s)
{
    for (char& c : s)
        if (c == '\r')
            c = '\n';
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace rendo;
    if (argc > 1) {
        std::cout << "usage: rendo-environment\n"
                     "Sets up the working folders and client settings as the wizard does at start-up\n"
                     "and prints them. Folders follow RENDO_COMMON_APPDATA, RENDO_DOCUMENTS and TEMP.\n";
        return std::string(argv[1]) == "--help" ? 0 : 2;
    }

    const auto programFile = rendo::platform::programFile();
    settings::TAppInfoRec& info = settings::appInfo();
    switch (settings::ReadAppInfo(programFile, info)) {
    case settings::kAppInfoRead:
        break;
    case settings::kAppInfoMissing:
        std::cerr << forTerminal(settings::kMsgAppInfoMissing) << '\n';
        return 2;
    default:
        std::cerr << forTerminal(settings::kMsgAppInfoUnreadable) << '\n';
        return 2;
    }
    settings::ProductConstants& constants = settings::productConstants();
    constants = settings::LoadProfileConstants(info, settings::OemEditionFlag(info.OEM));

    data::TSystemDef& sys = rendo::data::systemDef();
    try {
        settings::InitEnvironment(sys, constants, settings::LoadProgramSettings(programFile.parent_path()), programFile);
    } catch (const std::exception& e) {
        std::cerr << forTerminal(e.what()) << '\n';
        return 2;
    }

    const auto row = [](const char* name, const std::string& value) {
        std::cout << name << std::string(22 - std::string(name).size(), ' ') << value << '\n';
    };
    row("Product", info.ZaimuAppTitle);
    row("ProgramFolder", sys.ProgramFolder.string());
    row("DataFolder", sys.DataFolder.string());
    row("DocumentsDataFolder", sys.DocumentsDataFolder.string());
    row("IniFolder", sys.IniFolder.string());
    row("LogFolder", sys.LogFolder.string());
    row("TempFolder", sys.TempFolder.string());
    row("WinTempFolder", sys.WinTempFolder.string());
    row("ClientIniFile", sys.ClientIniFile.string());
    row("LocalDataRoot", sys.LocalDataRoot.string());
    row("ServerName", sys.ServerName);
    row("DbUser", sys.DbUser);
    row("DbPassword", sys.DbPassword.empty() ? "(not set)" : "(set)");
    row("ComputerName", sys.ComputerName);
    row("WindowsUser", sys.WindowsUser);
    row("SystemDatabase", (sys.LocalDataRoot / constants.SystemDatabaseFile).string());
    return 0;
}
