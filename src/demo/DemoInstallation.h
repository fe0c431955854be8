#pragma once
// A complete stand-alone installation of the source accounting product, made
// from nothing so the wizard can be run, tested and shown without it: the
// data folder with its working folders, the client settings file, the
// registry entries of an installed version 7, the system database with
// operators, eras and the catalogue of 120 data areas, and company data sets
// whose fixed-asset registers cover every depreciation method.
//
// The contents depend only on the options: the same seed gives the same
// databases. An installation is built beside its final place and moved
// there whole, so a failed run leaves nothing half-made.

#include "settings/AppInfo.h"
#include "settings/ProgramSettings.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rendo::demo {

inline constexpr int kDemoDefaultAssets = 40;
inline constexpr int kDemoDefaultCompanies = 9;
inline constexpr int kDemoMaxAssets = 1000000;
// The fixed data areas of an installation (REC 1 to 120).
inline constexpr int kDemoDataAreas = 120;
inline constexpr std::int32_t kDemoGroupId = 10000;

// Job levels and their names; 9 may use every data set.
struct DemoJobLevel {
    std::int32_t level;
    const char* name;
};
inline constexpr std::array<DemoJobLevel, 4> kDemoJobLevels{{
    {1, "入力担当"},
    {3, "担当者"},
    {5, "責任者"},
    {9, "管理者"},
}};

// The operators of a demo installation. The passwords are demo values,
// published with the tool; no real installation should use them.
struct DemoOperator {
    std::int32_t number;
    const char* name;
    std::int32_t jobLevel;
    const char* password;
    bool office;
};
inline constexpr std::array<DemoOperator, 7> kDemoOperators{{
    {1, "システム", 9, "", false},          // the installation's own user; cannot log on
    {10, "山田　太郎", 5, "yamada10", true},
    {11, "佐藤　花子", 3, "sato11", true},
    {12, "鈴木　一郎", 3, "suzuki12", false}, // one of two facilities in data set 1
    {13, "高橋　美咲", 3, "takahashi13", false},
    {14, "田中　健", 1, "", false},           // no facility in data set 1
    {9999, "管理者", 9, "admin9999", true},
}};

// Empty databases of the three schemas: the system database, a current data
// set and one without the newer columns. They must belong to the database
// user of the options, who fills them and later opens them.
struct DemoEmptyDatabases {
    std::filesystem::path system;
    std::filesystem::path dataSet;
    std::filesystem::path olderDataSet;
};

struct DemoOptions {
    // All-users application data root; the product's data folder goes below it.
    std::filesystem::path root;
    std::filesystem::path registryFile;
    // Folder of draccdef.sql, dracc.sql and dracc-newer-columns.sql.
    std::filesystem::path sqlFolder;
    // Copied instead of running the scripts, when the caller keeps them
    // (tests do); they must not lie inside the data folder.
    std::optional<DemoEmptyDatabases> emptyDatabases;
    settings::TAppInfoRec profile = settings::BuiltInAppInfo();
    // Database account written into the client settings file.
    settings::ProgramSettings settings;
    int assets = kDemoDefaultAssets;     // per data set
    int companies = kDemoDefaultCompanies;
    std::uint64_t seed = 1;
    // Replace an earlier demo installation; never one the tool did not make.
    bool force = false;
};

struct DemoDataSet {
    std::int32_t rec = 0;
    std::string name;     // catalogue name (ENTTEXT)
    std::string company;  // SHOUGOU
    std::string version;  // "7.3.2"
    std::string versionName;  // "15版"
    std::int32_t dataType = 0;
    std::int32_t codeType = 0;
    std::string period;   // "2024/04/01～2025/03/31"
    bool newerColumns = false;
    std::size_t assets = 0;
    std::filesystem::path folder;
    std::string notes;    // what the data set is there to show
    // Member folders of a combined data set.
    std::vector<std::filesystem::path> members;
};

enum class DemoOutcome { Created, Rebuilt, AlreadyPresent };

struct DemoReport {
    DemoOutcome outcome = DemoOutcome::Created;
    std::filesystem::path dataFolder;
    std::filesystem::path localDataRoot;
    std::filesystem::path clientSettingsFile;
    std::filesystem::path systemDatabase;
    std::filesystem::path registryFile;
    std::string registryKey;
    std::vector<DemoDataSet> dataSets;
    std::size_t assetsWritten = 0;
    // Time spent inserting the asset registers (all data sets).
    std::chrono::nanoseconds assetInsertTime{0};
};

class DemoInstallationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds the installation, or reports AlreadyPresent and changes nothing
// when one exists and `force` is not set. Throws DemoInstallationError
// (and lets database and file errors through) when it cannot be built;
// nothing of a failed build is left behind.
DemoReport BuildDemoInstallation(const DemoOptions& options);

// Where the data folder of `options` lies (root + the profile's data sub-path).
std::filesystem::path DemoDataFolder(const DemoOptions& options);

} // namespace rendo::demo
