// Builds a stand-alone installation of the source accounting product for
// demos, tests and benchmarks, and prints what it made.

#include "settings/AppInfo.h"
#include "demo/DemoCommandLine.h"
#include "demo/DemoInstallation.h"
#include "settings/ProgramInfo.h"
#include "settings/ProgramSettings.h"
#include "platform/Folders.h"
#include "platform/InstallLayout.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace rendo::demo;
using namespace rendo::settings;

// Used only when rendo.ini is missing; the in-process
// engine ignores the password anyway.
constexpr const char* kFallbackDbUser = "SYSDBA";
constexpr const char* kFallbackDbPassword = "masterkey";

std::string usage()
{
    return "Usage: rendo-demo [--root DIR] [--assets N] [--companies N] [--seed S] [--force]\n"
           "Builds a stand-alone installation of the source accounting product: data folder,\n"
           "client settings, registry entries, system database and company data sets with\n"
           "fixed-asset registers. The same options always give the same installation; an\n"
           "existing installation is left alone unless --force is given.\n"
           "\n"
           "Options:\n"
           "  --root DIR       all-users data root (default: $RENDO_COMMON_APPDATA)\n"
           "  --assets N       assets per data set (default 40)\n"
           "  --companies N    company data sets, 1 to 120 (default 8)\n"
           "  --seed S         seed of the generated registers (default 1)\n"
           "  --force          rebuild an installation that rendo-demo made earlier\n"
           "  --help           print this text and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "Exit status:\n"
           "  0   the installation was made, or one was already there\n"
           "  2   bad usage or failure\n"
           "\n" +
           EnvironmentHelp({"RENDO_COMMON_APPDATA", "RENDO_REGISTRY"}) + "\n" + FilesHelp("AppInfo.ini, rendo.ini", "sql/");
}

fs::path sqlFolder(const fs::path& programFolder)
{
    return rendo::platform::InstallLayout::ForProgramFolder(programFolder).DataFile("sql");
}

const char* dataTypeName(int dataType)
{
    switch (dataType) {
    case 1: return "法人";
    case 2: return "個人";
    case 3: return "医療法人";
    default: return "?";
    }
}

void printReport(const DemoReport& r)
{
    std::cout << "Data folder        " << r.dataFolder.string() << "\n"
              << "  ini, log, temp   " << (r.dataFolder / "ini").string() << ", .../log, .../temp\n"
              << "Client settings    " << r.clientSettingsFile.string() << "\n"
              << "Local data root    " << r.localDataRoot.string() << "\n"
              << "System database    " << r.systemDatabase.string() << "\n"
              << "Registry store     " << r.registryFile.string() << "\n"
              << "Registry key       " << r.registryKey << "\n";
    if (r.outcome == DemoOutcome::AlreadyPresent)
        return;
    std::cout << "Catalogue          " << kDemoDataAreas << " areas (REC 1-" << kDemoDataAreas << "), "
              << r.dataSets.size() << " with data\n\nData sets\n";
    for (const auto& d : r.dataSets) {
        std::cout << "  REC " << d.rec << "  " << d.name << "  [" << d.company << "]\n"
                  << "         " << dataTypeName(d.dataType) << " " << d.dataType << "/" << d.codeType << ", "
                  << d.period << ", data version " << d.version << " (" << d.versionName << ")"
                  << (d.newerColumns ? "" : ", without the newer columns") << ", " << d.assets << " assets\n"
                  << "         " << d.folder.string() << "\n"
                  << "         " << d.notes << "\n";
        for (const auto& m : d.members)
            std::cout << "         member " << m.string() << "\n";
    }
    std::cout << "\nOperators (group " << kDemoGroupId << "; demo passwords are listed in the README)\n";
    for (const auto& o : kDemoOperators) {
        const char* level = "";
        for (const auto& l : kDemoJobLevels)
            if (l.level == o.jobLevel)
                level = l.name;
        std::cout << "  " << o.number << "  " << o.name << "  job level " << o.jobLevel << " " << level << "\n";
    }
    const double seconds = std::chrono::duration<double>(r.assetInsertTime).count();
    std::cout << "\nAssets written     " << r.assetsWritten << " in " << seconds << " s\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (AnswerVersion("rendo-demo", argc, argv, std::cout))
        return 0;
    DemoCommandLine cl;
    try {
        cl = ParseDemoCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "rendo-demo: " << e.what() << "\n" << usage();
        return 2;
    }
    if (cl.help) {
        std::cout << usage();
        return 0;
    }

    try {
        const fs::path programFile = rendo::platform::programFile();
        DemoOptions options;
        options.root = cl.rootGiven ? cl.root : rendo::platform::commonAppDataFolder();
        const char* registry = std::getenv("RENDO_REGISTRY");
        options.registryFile = (registry && *registry) || !cl.rootGiven ? rendo::platform::registryStoreFile()
                                                                        : options.root / "registry.ini";
        options.sqlFolder = sqlFolder(programFile.parent_path());
        switch (ReadAppInfo(programFile, options.profile)) {
        case kAppInfoRead:
        case kAppInfoMissing:  // the standard edition
            break;
        default:
            std::cerr << "rendo-demo: AppInfo.ini cannot be read\n";
            return 2;
        }
        options.settings = LoadProgramSettings(programFile.parent_path());
        if (options.settings.DefaultDbUser.empty())
            options.settings.DefaultDbUser = kFallbackDbUser;
        if (options.settings.DefaultDbPassword.empty())
            options.settings.DefaultDbPassword = kFallbackDbPassword;
        options.assets = cl.assets;
        options.companies = cl.companies;
        options.seed = cl.seed;
        options.force = cl.force;

        const DemoReport report = BuildDemoInstallation(options);
        switch (report.outcome) {
        case DemoOutcome::AlreadyPresent:
            std::cout << "An installation already exists; it was left untouched (--force rebuilds a demo one).\n";
            break;
        case DemoOutcome::Rebuilt:
            std::cout << "Rebuilt the demo installation.\n";
            break;
        case DemoOutcome::Created:
            std::cout << "Created a demo installation.\n";
            break;
        }
        printReport(report);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "rendo-demo: " << e.what() << "\n";
        return 2;
    }
}
