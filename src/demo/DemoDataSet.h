#pragma once
// One company data set of a demo installation: its database with basic
// settings, facilities, rights and fixed-asset register, and its information
// file.

#include "demo/DemoCompanies.h"
#include "demo/DemoInstallation.h"
#include "settings/ProductConstants.h"

#include <chrono>
#include <filesystem>

namespace rendo::demo {

struct BuiltDataSet {
    DemoDataSet report;
    std::chrono::nanoseconds insertTime{0};
};

// Builds the data set of `c` in `folder` from a copy of `schemaTemplate`, as
// if it stood at `finalFolder`.
BuiltDataSet writeDataSet(const std::filesystem::path& folder, const std::filesystem::path& finalFolder,
                          const Company& c, const std::filesystem::path& schemaTemplate,
                          const settings::ProductConstants& constants, const DemoOptions& options);

} // namespace rendo::demo
