/*
 * Builds the start-up system record: fixed window metrics, the user and computer names, the
 * program, install and data folder tree, and the default database account. It then makes sure the
 * client settings file exists with a non-blank LOCAL section and loads the LOCAL keys over those
 * defaults. Folder values from the profile arrive with "\" separators and go through below() to
 * become paths under a platform root. The caller must set sys.Mode beforehand, because the
 * stand-alone reset at the end reads it.
 */
#include "settings/Environment.h"

#include "settings/ClientSettingsFile.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"
#include "platform/AsciiCase.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"


namespace rendo::settings {
namespace {

constexpr std::size_t kMaxUserNameLength = 1024;
constexpr std::int32_t kStandAloneGroupId = 10000;

// Window metrics of the platform the dialogs were laid out for.
constexpr int kWindowsMajorVersion = 10;
constexpr int kMenuBarHeight = 20;
constexpr int kCaptionHeight = 23;
constexpr int kFrameHeight = 4;

std::string formatTitle(const char* pattern, const std::string& title)
{
    std::string s = pattern;
    if (const auto at = s.find("%s"); at != std::string::npos)
        s.replace(at, 2, title);
    return s;
}

std::filesystem::path withoutTrailingSlash(std::filesystem::path p)
{
    std::string s = p.string();
    // A lone "/" is kept so that the root survives, while "/a/b//" becomes "/a/b".
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Joins a profile sub-path written with "\" below `root`.
std::filesystem::path below(const std::filesystem::path& root, const std::string& windowsSubPath)
{
    std::string sub = platform::toSlashes(windowsSubPath);
    // Leading slashes are stripped because joining an absolute path would replace `root`. For
    // example, root "/var/lib/rendo" with "\Foo\Bar\" gives "Foo/Bar/" and then
    // "/var/lib/rendo/Foo/Bar". An empty sub-path yields the root itself.
    sub.erase(0, sub.find_first_not_of('/'));
    return withoutTrailingSlash(sub.empty() ? root : root / sub);
}

bool sectionIsBlank(const std::filesystem::path& file, const char* section)
{
    const platform::IniFile ini(file);
    // A missing section, or one whose lines are all whitespace, counts as blank.
    for (const std::string& line : ini.readSectionValues(section))
        if (line.find_first_not_of(" \t\r\n") != std::string::npos)
            return false;
    return true;
}

} // namespace

void InitEnvironment(TSystemDef& sys, const ProductConstants& constants, const ProgramSettings& settings,
                     const std::filesystem::path& programFile)
{
    sys.GroupId = kStandAloneGroupId;
    sys.AppTitle.clear();
    sys.WindowsMajorVersion = kWindowsMajorVersion;
    sys.MenuBarHeight = kMenuBarHeight;
    sys.CaptionHeight = kCaptionHeight;
    sys.FrameHeight = kFrameHeight;
    // With a frame height of 4 the extra is 0; a height of 6 would give 4.
    sys.FrameExtra = kFrameHeight >= 5 ? 2 * (kFrameHeight - 4) : 0;

    sys.WindowsUser = platform::userName().substr(0, kMaxUserNameLength);
    sys.ComputerName = platform::computerName();
    if (sys.ComputerName.empty())
        sys.ComputerName = "PCNAME-ERROR";

    sys.ProgramFolder = withoutTrailingSlash(programFile.parent_path());
    sys.InstallFolder = withoutTrailingSlash(sys.ProgramFolder.parent_path());
    sys.PrintFolder = sys.InstallFolder / "print";
    sys.HelpFolder = sys.InstallFolder / "help";
    sys.SqlFolder = sys.InstallFolder / "sql";

    std::filesystem::path common = platform::commonAppDataFolder();
    // Falls back to the program folder. Start-up fails only when that is empty too, as for a
    // program path with no parent.
    if (common.empty())
        common = sys.ProgramFolder;
    if (common.empty())
        throw EnvironmentError(formatTitle(kMsgNoDataFolder, sys.AppTitle));
    sys.DataFolder = below(common, constants.DataSubPath);
    sys.IniFolder = sys.DataFolder / "ini";
    sys.LogFolder = sys.DataFolder / "log";
    sys.TempFolder = sys.DataFolder / "temp";

    if (const auto temp = platform::tempFolder(); !temp.empty())
        sys.WinTempFolder = withoutTrailingSlash(temp);
    // The root, standing in for the drive the system lives on.
    sys.SystemFolder = "/";
    std::filesystem::path documents = platform::documentsFolder();
    if (documents.empty())
        documents = sys.ProgramFolder;
    sys.DocumentsDataFolder = below(documents, constants.DataSubPath);
    sys.ViewerTempFolder = sys.WinTempFolder.string() + "/" + constants.ViewerTempFolderName;

    // These are the values FirstSetup writes when it has to create the file, so they must be set
    // before it runs.
    sys.LocalDataRoot = sys.DataFolder / "data";
    sys.DataPath.clear();
    sys.ServerName = sys.ComputerName;
    sys.DbUser = settings.DefaultDbUser;
    sys.DbPassword = settings.DefaultDbPassword;

    // Runs before the client settings file is written into DataFolder below.
    for (const auto* folder : {&sys.IniFolder, &sys.LogFolder, &sys.TempFolder, &sys.DocumentsDataFolder})
        platform::createFolders(*folder);

    sys.ClientIniFile = sys.DataFolder / (constants.ClientSettingsName + ".ini");
    const ClientSettingsFile clientSettings(sys.ClientIniFile, settings);
    const auto notSetUp = [&] { return EnvironmentError(formatTitle(kMsgNotSetUp, sys.AppTitle)); };
    if (!std::filesystem::exists(sys.ClientIniFile) && !clientSettings.FirstSetup(sys))
        throw notSetUp();
    // Also rewrites a file whose LOCAL section holds nothing, a case the existence check alone
    // would accept.
    if (sectionIsBlank(sys.ClientIniFile, "LOCAL") && !clientSettings.FirstSetup(sys))
        throw notSetUp();

    // Missing keys read as empty on purpose: no default fills them here.
    const platform::IniFile ini(sys.ClientIniFile);
    sys.ServerName = ini.readString("LOCAL", "HOSTNAME");
    sys.GoGlobal = platform::upperAscii(ini.readString("LOCAL", "GOGLOBAL")) == "YES";
    sys.GroupMode = platform::upperAscii(ini.readString("LOCAL", "GROUP")) == "YES";
    sys.LocalDataRoot = platform::toSlashes(ini.readString("LOCAL", "SYSDIR"));
    sys.DbUser = platform::upperAscii(ini.readString("LOCAL", "USER"));
    sys.DbPassword = platform::lowerAscii(ini.readString("LOCAL", "PASSWORD"));

    // Whatever LOCAL says, stand-alone mode runs with no server, no GoGlobal and the stand-alone
    // group id.
    if (sys.Mode == DataMode::StandAlone) {
        sys.ServerName.clear();
        sys.GoGlobal = false;
        sys.GroupId = kStandAloneGroupId;
    }
}

} // namespace rendo::settings
