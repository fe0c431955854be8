#pragma once
// The command line of rendo-demo.

#include "demo/DemoInstallation.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rendo::demo {

struct DemoCommandLine {
    bool help = false;
    bool rootGiven = false;
    std::filesystem::path root;
    int assets = kDemoDefaultAssets;
    int companies = kDemoDefaultCompanies;
    std::uint64_t seed = 1;
    bool force = false;
};

// Throws DemoInstallationError for bad usage.
DemoCommandLine ParseDemoCommandLine(const std::vector<std::string>& args);

} // namespace rendo::demo
