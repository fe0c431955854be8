// Prints the start-up environment: what the wizard and the exporter see
// before any database is opened.

#include "settings/AppInfo.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramInfo.h"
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
    if (settings::AnswerVersion("rendo-environment", argc, argv, std::cout))
        return 0;
    if (argc > 1) {
        const bool help = std::string(argv[1]) == "--help";
        (help ? std::cout : std::cerr)
            << "Usage: rendo-environment\n"
               "Sets up the working folders and the client settings file as the wizard does at\n"
               "start-up and prints them (never the database password).\n"
               "\n"
               "Options:\n"
               "  --help      print this text and exit\n"
               "  --version   print the version and exit\n"
               "\n"
               "Exit status:\n"
               "  0   the environment was set up\n"
               "  2   bad usage, or the program could not start (the message says why)\n"
               "\n"
            << settings::EnvironmentHelp({"RENDO_COMMON_APPDATA", "RENDO_DOCUMENTS", "TEMP"}) << "\n"
            << settings::FilesHelp("AppInfo.ini, rendo.ini", "");
        return help ? 0 : 2;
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
