/*
 * Builds a demo installation in a staging folder beside the final data folder, then swaps it into
 * place. BuildDemoInstallation checks the options, takes a named lock on the data folder, and uses
 * the marker file to decide whether an existing folder may be replaced. It then calls buildInto,
 * which lays out the working folders, client settings, schema copies, system database and one data
 * set per company. All of these record final-location paths. Only once the whole tree stands is it
 * renamed onto the data folder and the registry written; any failure undoes the moves and removes
 * the staging tree.
 */
#include "demo/DemoInstallation.h"

#include "demo/DemoAssetRegister.h"
#include "demo/DemoClientInstallation.h"
#include "demo/DemoCombinedDataSet.h"
#include "demo/DemoDataSet.h"
#include "demo/DemoSystemDatabase.h"
#include "settings/ProductConstants.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/NamedLock.h"

#include <system_error>
#include <utility>

namespace rendo::demo {

namespace fs = std::filesystem;
using settings::LoadProfileConstants;
using settings::OemEditionFlag;
using settings::ProductConstants;
using settings::TAppInfoRec;

namespace {

// --- Files and folders ----------------------------------------------------------------------

constexpr const char* kMarkerFile = "rendo-demo.ini";
// PASNAME of the catalogue.
constexpr std::size_t kCatalogueFolderChars = 127;

// Appends the suffix to the folder's own name, so /r/app/data with ".demo-building" becomes
// /r/app/data.demo-building in the same parent; the later renames therefore stay within one
// directory.
fs::path sibling(const fs::path& folder, const char* suffix)
{
    return folder.parent_path() / (folder.filename().string() + suffix);
}

// buildInto writes the marker file last, and it is what tells a folder this tool made from any
// other; a missing file and an error checking for it both count as not ours.
bool isDemoInstallation(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_regular_file(folder / kMarkerFile, ec);
}

// Errors go into the error_code, so cleanup inside a catch block cannot throw over the exception
// being handled.
void removeQuietly(const fs::path& p)
{
    std::error_code ec;
    fs::remove_all(p, ec);
}

// Four-digit zero-padded area folder name: record 7 gives "0007" and record 120 gives "0120".
std::string areaName(int rec)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", rec);
    return buf;
}

// Builds everything below `staging` as if it stood at `dataFolder`.
DemoReport buildInto(const fs::path& staging, const fs::path& dataFolder, const DemoOptions& options,
                     const ProductConstants& constants)
{
    // The report, and every path written into the files below, names the final dataFolder; only
    // the files themselves are created under staging.
    DemoReport report;
    report.dataFolder = dataFolder;
    report.localDataRoot = dataFolder / "data";
    report.clientSettingsFile = dataFolder / (constants.ClientSettingsName + ".ini");
    report.systemDatabase = report.localDataRoot / constants.SystemDatabaseFile;

    for (const char* f : {"ini", "log", "temp", "data"})
        platform::createFolders(staging / f);

    writeClientSettings(staging / report.clientSettingsFile.filename(), dataFolder, report.localDataRoot,
                        options.settings);

    std::vector<Company> companies;
    for (int i = 0; i < options.companies; ++i)
        companies.push_back(companyFor(i));
    // All 120 areas get a folder and a catalogue entry even when unoccupied; an entry's company
    // pointer stays null unless a company's rec claims it.
    std::vector<CatalogueEntry> areas(kDemoDataAreas);
    for (int rec = 1; rec <= kDemoDataAreas; ++rec) {
        areas[static_cast<std::size_t>(rec - 1)].folder = report.localDataRoot / areaName(rec);
        platform::createFolders(staging / "data" / areaName(rec));
    }
    // The entries point into companies, which is not resized afterwards, so the pointers stay
    // valid for the rest of buildInto; a later company with the same rec overwrites an earlier
    // one.
    for (const auto& c : companies)
        areas[static_cast<std::size_t>(c.rec - 1)].company = &c;

    // Empty databases of the three schemas, copied for every database made.
    // Creating a schema costs seconds of synchronous writes, so the older
    // data-set schema is made once and the current one grown from a copy.
    const fs::path schemas = staging / ".schemas";
    platform::createFolders(schemas);
    DemoEmptyDatabases empty;
    // Caller-supplied empty databases are only copied from and never filled, so one set can serve
    // many builds.
    if (options.emptyDatabases) {
        empty = *options.emptyDatabases;
    } else {
        empty = {schemas / "system.fdb", schemas / "current.fdb", schemas / "older.fdb"};
        runScripts(empty.system, true, options, {"draccdef.sql"});
        runScripts(empty.olderDataSet, true, options, {"dracc.sql"});
        // The copy must come before the newer-columns script, or the older template would gain
        // those columns too; runScripts with false attaches instead of creating.
        fs::copy_file(empty.olderDataSet, empty.dataSet);
        runScripts(empty.dataSet, false, options, {"dracc-newer-columns.sql"});
    }

    const fs::path systemFile = staging / "data" / constants.SystemDatabaseFile;
    // writeSystemDatabase attaches rather than creates, so the template copy must exist first.
    fs::copy_file(empty.system, systemFile);
    writeSystemDatabase(systemFile, options.settings, areas, constants);

    // Each company's data set is written into its staging area but told its final folder; the
    // template follows the company type's newerColumns flag.
    for (const auto& c : companies) {
        const std::string area = areaName(c.rec);
        BuiltDataSet built = writeDataSet(staging / "data" / area, report.localDataRoot / area, c,
                                          c.t->newerColumns ? empty.dataSet : empty.olderDataSet, constants, options);
        if (c.t->members > 0) {
            writeMembers(staging / "data" / area, c, constants, options, staging / "log");
            built.report.members = memberFolders(c, report.localDataRoot / area);
        }
        report.assetsWritten += built.report.assets;
        report.assetInsertTime += built.insertTime;
        report.dataSets.push_back(std::move(built.report));
    }
    fs::remove_all(schemas);  // never the caller's empty databases: those live elsewhere

    // Written after every database, so a marker exists only for a finished build; it records seed,
    // asset count and company count, and its presence later lets force replace this folder.
    platform::IniFile marker(staging / kMarkerFile);
    marker.writeString("Demo", "Seed", std::to_string(options.seed));
    marker.writeString("Demo", "Assets", std::to_string(options.assets));
    marker.writeString("Demo", "Companies", std::to_string(options.companies));
    marker.save();
    return report;
}

} // namespace

// Loads the profile's constants with its OEM flag to find the data sub-path, turns it to forward
// slashes and appends it to the root; an empty sub-path is an error rather than meaning the root
// itself.
fs::path DemoDataFolder(const DemoOptions& options)
{
    const ProductConstants constants = LoadProfileConstants(options.profile, OemEditionFlag(options.profile.OEM));
    if (constants.DataSubPath.empty())
        throw DemoInstallationError("the profile names no data sub-path (Zaimu HomeDir)");
    return options.root / platform::toSlashes(constants.DataSubPath);
}

DemoReport BuildDemoInstallation(const DemoOptions& input)
{
    DemoOptions options = input;
    if (options.root.empty())
        throw DemoInstallationError("no data root given");
    // Inclusive ranges: 0 to 1,000,000 assets per data set, and 1 to 120 companies, at most one
    // per data area.
    if (options.assets < 0 || options.assets > kDemoMaxAssets)
        throw DemoInstallationError("the number of assets must lie between 0 and " + std::to_string(kDemoMaxAssets));
    if (options.companies < 1 || options.companies > kDemoDataAreas)
        throw DemoInstallationError("the number of companies must lie between 1 and " +
                                    std::to_string(kDemoDataAreas));
    // Root is made absolute before the data folder is derived, so the lock name, catalogue paths
    // and registry all see the same path.
    options.root = fs::absolute(options.root).lexically_normal();
    const ProductConstants constants = LoadProfileConstants(options.profile, OemEditionFlag(options.profile.OEM));
    const fs::path dataFolder = DemoDataFolder(options);
    // Every area folder name has four digits, so checking area 0120 covers them all: the whole
    // generic path must fit in 127 UTF-8 characters.
    if (utf8Chars((dataFolder / "data" / areaName(kDemoDataAreas)).generic_string()) > kCatalogueFolderChars)
        throw DemoInstallationError("the data folder " + dataFolder.string() + " is too long for the catalogue, " +
                                    "which holds folders of up to " + std::to_string(kCatalogueFolderChars) +
                                    " characters");

    // Two runs on the same folder would destroy each other's work.
    auto lock = platform::NamedLock::acquire("rendo-demo " + dataFolder.generic_string());
    if (!lock)
        throw DemoInstallationError("another rendo-demo is building " + dataFolder.string());

    std::error_code ec;
    // An empty directory counts as absent and is reused without force; a non-empty folder or any
    // non-directory entry counts as present.
    const bool present = fs::exists(dataFolder, ec) && !(fs::is_directory(dataFolder, ec) && fs::is_empty(dataFolder, ec));
    const bool ours = present && isDemoInstallation(dataFolder);
    // Without force, an existing installation, ours or not, is reported with the paths it would
    // have and left untouched; dataSets stays empty.
    if (present && !options.force) {
        DemoReport report;
        report.outcome = DemoOutcome::AlreadyPresent;
        report.dataFolder = dataFolder;
        report.localDataRoot = dataFolder / "data";
        report.clientSettingsFile = dataFolder / (constants.ClientSettingsName + ".ini");
        report.systemDatabase = report.localDataRoot / constants.SystemDatabaseFile;
        report.registryFile = options.registryFile;
        report.registryKey = registryKeyOf(options.profile);
        return report;
    }
    // Even with force, only a folder that carries the marker may be replaced.
    if (present && !ours)
        throw DemoInstallationError(dataFolder.string() +
                                    " holds an installation that rendo-demo did not make; it is left as it is");

    const fs::path staging = sibling(dataFolder, ".demo-building");
    const fs::path replaced = sibling(dataFolder, ".demo-replaced");
    // Leftovers of an interrupted run carry our own names.
    removeQuietly(staging);
    // A leftover replaced folder is deleted only if it carries the marker; anything else under
    // that name stops the run before anything is built.
    if (isDemoInstallation(replaced))
        removeQuietly(replaced);
    if (fs::exists(replaced, ec))
        throw DemoInstallationError(replaced.string() + " is in the way");

    DemoReport report;
    try {
        platform::createFolders(staging);
        // On failure the half-made staging tree is removed and the error rethrown; the data folder
        // has not been touched yet.
        report = buildInto(staging, dataFolder, options, constants);
    } catch (...) {
        removeQuietly(staging);
        throw;
    }

    // Into place: the old installation steps aside until the new one and its
    // registry entries stand, and comes back when they cannot.
    report.registryFile = options.registryFile;
    report.registryKey = registryKeyOf(options.profile);
    bool movedAside = false;
    bool movedIn = false;
    try {
        if (present) {
            fs::rename(dataFolder, replaced);
            movedAside = true;
        } else if (fs::exists(dataFolder, ec)) {
            // present is false here, so any entry at this path is an empty directory, removed so
            // the rename can take its name.
            fs::remove(dataFolder);  // an empty folder
        }
        fs::rename(staging, dataFolder);
        movedIn = true;
        // Registry entries come last; a failure here still rolls back the folder swap.
        writeRegistry(options.registryFile, report.registryKey, options.profile, options.root);
    } catch (...) {
        // Undo in reverse: drop the new tree if it moved in, drop staging if it did not, then
        // rename the old installation back using ec so that failure cannot replace the original
        // exception.
        if (movedIn)
            removeQuietly(dataFolder);
        removeQuietly(staging);
        if (movedAside)
            fs::rename(replaced, dataFolder, ec);
        throw;
    }
    if (movedAside)
        removeQuietly(replaced);
    report.outcome = present ? DemoOutcome::Rebuilt : DemoOutcome::Created;
    return report;
}

} // namespace rendo::demo
