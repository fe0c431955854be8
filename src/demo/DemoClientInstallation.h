#pragma once
// What a demo installation leaves outside its databases: the client settings
// file and the registry entries of the installed product.

#include "data/SystemDef.h"
#include "settings/AppInfo.h"
#include "settings/ProgramSettings.h"

#include <filesystem>
#include <string>

namespace rendo::demo {

// Writes the stand-alone client settings file of the installation at
// `dataFolder` into `file`. Throws DemoInstallationError when it cannot.
void writeClientSettings(const std::filesystem::path& file, const std::filesystem::path& dataFolder,
                         const std::filesystem::path& localDataRoot, const settings::ProgramSettings& settings);

// The registry key of the installed product version.
std::string registryKeyOf(const settings::TAppInfoRec& profile);

void writeRegistry(const std::filesystem::path& file, const std::string& key, const settings::TAppInfoRec& profile,
                   const std::filesystem::path& root);

} // namespace rendo::demo
