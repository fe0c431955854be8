/*
 * Writes what a demo installation leaves outside its databases. The client settings file comes
 * from a stand-alone system definition that carries the demo group, the data folders and the
 * default database credentials. A registry store file holds the product title, version texts and
 * root folder under a key built from the application profile. A failed settings write becomes a
 * DemoInstallationError.
 */
#include "demo/DemoClientInstallation.h"

#include "demo/DemoCompanies.h"
#include "demo/DemoInstallation.h"
#include "settings/ClientSettingsFile.h"
#include "platform/Folders.h"
#include "platform/RegistryStore.h"

namespace rendo::demo {

namespace fs = std::filesystem;
using settings::TAppInfoRec;

void writeClientSettings(const fs::path& file, const fs::path& dataFolder, const fs::path& localDataRoot,
                         const settings::ProgramSettings& settings)
{
    data::TSystemDef sys;
    sys.GroupId = kDemoGroupId;
    sys.DataFolder = dataFolder;
    sys.LocalDataRoot = localDataRoot;
    sys.DbUser = settings.DefaultDbUser;
    sys.DbPassword = settings.DefaultDbPassword;
    sys.Mode = data::DataMode::StandAlone;
    const settings::ClientSettingsFile client(file, settings);
    if (!client.FirstSetup(sys))
        throw DemoInstallationError("cannot write the client settings file");
}

// Strips every leading and trailing backslash so that exactly one separator joins the base to the
// product key. For example, "\Soft\" becomes "Soft", and the result is "Soft\" + ZaimuRegKey +
// "07".
std::string registryKeyOf(const TAppInfoRec& profile)
{
    std::string base = profile.RegKey;
    while (!base.empty() && base.front() == '\\')
        base.erase(base.begin());
    while (!base.empty() && base.back() == '\\')
        base.pop_back();
    return base + "\\" + profile.ZaimuRegKey + "07";
}

void writeRegistry(const fs::path& file, const std::string& key, const TAppInfoRec& profile, const fs::path& root)
{
    // Creates the store file's parent folders first. A bare file name has no parent path, so this
    // step is skipped for it.
    if (file.has_parent_path())
        platform::createFolders(file.parent_path());
    platform::RegistryStore store(file);
    store.writeString(key, "Product", profile.ZaimuAppTitle);
    store.writeString(key, "Version", "7.0.0");
    store.writeString(key, "Type", versionName(7));
    // The programs' parent folder; readers add the product folder ("zevivorezez15").
    store.writeString(key, "RootDir", (root / "vintaro").generic_string());
    store.save();
}

} // namespace rendo::demo
