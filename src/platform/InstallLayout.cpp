#include "platform/InstallLayout.h"

#include "platform/Folders.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace rendo::platform {
namespace {

// The installation's relative folders, as the install rules use them.
constexpr const char* kBinFolder = RENDO_INSTALL_BINDIR;
constexpr const char* kSettingsFolder = RENDO_INSTALL_SYSCONFDIR;
constexpr const char* kDataFolder = RENDO_INSTALL_DATADIR;
constexpr const char* kPackageFolder = "rendo";

fs::path withoutTrailingSlash(const fs::path& p)
{
    fs::path n = p.lexically_normal();
    if (!n.has_filename() && n.has_relative_path())
        n = n.parent_path();
    return n;
}

fs::path firstPresent(const fs::path& beside, const fs::path& installed)
{
    std::error_code ec;
    if (installed.empty() || fs::exists(beside, ec))
        return beside;
    return fs::exists(installed, ec) ? installed : beside;
}

} // namespace

InstallLayout InstallLayout::ForProgramFolder(const fs::path& programFolder)
{
    InstallLayout layout;
    layout.programFolder = withoutTrailingSlash(programFolder);

    // PREFIX/bin: the bin folder's parts stripped from the end.
    const fs::path bin(kBinFolder);
    const std::vector<fs::path> binParts(bin.begin(), bin.end());
    fs::path prefix = layout.programFolder;
    for (auto part = binParts.rbegin(); part != binParts.rend(); ++part) {
        if (prefix.filename() != *part)
            return layout;
        prefix = prefix.parent_path();
    }
    if (prefix.empty())
        return layout;

    // As the file system hierarchy has it: a /usr installation keeps its
    // settings in /etc, any other in its own etc.
    layout.settingsFolder = (prefix == "/usr" ? fs::path("/") : prefix) / kSettingsFolder / kPackageFolder;
    layout.dataFolder = prefix / kDataFolder / kPackageFolder;
    return layout;
}

InstallLayout InstallLayout::ForRunningProgram()
{
    return ForProgramFolder(platform::programFolder());
}

fs::path InstallLayout::SettingsFile(std::string_view name) const
{
    return firstPresent(programFolder / name, settingsFolder.empty() ? fs::path() : settingsFolder / name);
}

fs::path InstallLayout::DataFile(std::string_view name) const
{
    return firstPresent(programFolder / name, dataFolder.empty() ? fs::path() : dataFolder / name);
}

} // namespace rendo::platform
