#pragma once
// The members of a combined data set of a demo installation, made the way
// the product makes them: copies of the combined set's database, emptied.

#include "demo/DemoCompanies.h"
#include "demo/DemoInstallation.h"
#include "settings/ProductConstants.h"

#include <filesystem>
#include <vector>

namespace rendo::demo {

// The member folders of `c` (numbered from "001"), below its final folder.
std::vector<std::filesystem::path> memberFolders(const Company& c, const std::filesystem::path& finalFolder);

// Creates the members of the combined data set in `folder`; `logFolder`
// receives the database module's failure log.
void writeMembers(const std::filesystem::path& folder, const Company& c, const settings::ProductConstants& constants,
                  const DemoOptions& options, const std::filesystem::path& logFolder);

} // namespace rendo::demo
