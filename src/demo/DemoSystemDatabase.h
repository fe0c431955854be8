#pragma once
// The demo's databases: attaching them in process, running the schema
// scripts, and the system database with operators, eras and the catalogue.

#include "demo/DemoCompanies.h"
#include "demo/DemoInstallation.h"
#include "data/firebird/ConnectionParams.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

namespace rendo::demo {

firebird::ConnectionParams embedded(const std::filesystem::path& file, const settings::ProgramSettings& settings);

// Creates `file` (or opens it) and runs the named scripts of the schema folder on it.
void runScripts(const std::filesystem::path& file, bool create, const DemoOptions& options,
                std::initializer_list<const char*> names);

// Group id x 10000 + operator number.
inline std::int32_t operatorKey(std::int32_t number) { return kDemoGroupId * 10000 + number; }

struct CatalogueEntry {
    const Company* company = nullptr;  // nullptr: an unused area
    std::filesystem::path folder;
};

void writeSystemDatabase(const std::filesystem::path& file, const settings::ProgramSettings& settings,
                         const std::vector<CatalogueEntry>& areas, const settings::ProductConstants& constants);

} // namespace rendo::demo
