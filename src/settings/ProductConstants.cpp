/*
 * Maps a read AppInfo profile onto the ProductConstants the program uses. It expands the numbered
 * initial-data backup names and picks the accent colours from the edition flag. Until start-up
 * replaces it, productConstants() holds the built-in profile's values with flag 0.
 */
#include "settings/ProductConstants.h"

#include "settings/AppInfo.h"

namespace rendo::settings {

namespace {

// What the catalogue pages by when the profile gives no usable size.
constexpr std::int32_t kDefaultCataloguePageSize = 120;

} // namespace

std::uint8_t OemEditionFlag(std::string_view oem)
{
    // The comparison is exact and case-sensitive; any other value, an empty one included, gives
    // the standard edition.
    return oem == "HalvenData" ? 1 : 0;
}

std::string FormatNumberedName(std::string_view pattern, int n)
{
    // The pattern comes from a profile: it is never handed to a printf.
    std::string name;
    bool substituted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // For "init%d.bak" with 11, the result is "init", then "11", then ".bak". A second "%d" is
        // copied unchanged, as is a trailing "%". "%%d" stays as written because the "%%" pair is
        // consumed before the "d".
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char next = pattern[i + 1];
            if (next == 'd' && !substituted) {
                name += std::to_string(n);
                substituted = true;
                ++i;
                continue;
            }
            if (next == '%') {
                name += "%%";
                ++i;
                continue;
            }
        }
        name += pattern[i];
    }
    return name;
}

ProductConstants LoadProfileConstants(const TAppInfoRec& rec, int oemFlag)
{
    ProductConstants c;
    c.MakerName = rec.CompanyName;
    c.MakerUrl = rec.CompanyURL;
    c.ProductYears = rec.Since;
    c.ClientSettingsName = rec.ZaimuAppName;
    c.DataSubPath = rec.ZaimuHomeDir;
    c.ServerShareName = rec.ZaimuShareDir;
    c.ServerDataFolder = rec.ZaimuServerDir;
    c.ServerWorkFolder = rec.ZaimuServerTempDir;
    c.SystemDatabaseFile = rec.ZaimuDataDefFile;
    c.DataSetDatabaseFile = rec.ZaimuDataFile;
    c.DataSetBackupFile = rec.ZaimuDataBackupFile;
    // Fills the five names in the order of kInitialDataBackupNumbers, so index 0 uses 11 and index
    // 4 uses 31.
    for (std::size_t i = 0; i < kInitialDataBackupNumbers.size(); ++i)
        c.InitialDataBackupFiles[i] = FormatNumberedName(rec.ZaimuDataInitFile, kInitialDataBackupNumbers[i]);
    c.DataSetSettingsFile = rec.ZaimuDataIniFile;
    c.ViewerTempFolderName = rec.EChoboDataDir;
    c.SiblingProductFolder = rec.PelvarHomeDir;
    c.CashBookDataFolder = rec.SuitochoDataDir;
    c.CashBookBackupFile = rec.SuitochoDataBackupFile;
    // A page of no rows would leave the catalogue unable to show anything.
    c.CataloguePageSize = rec.ZaimuDataListCnt > 0 ? rec.ZaimuDataListCnt : kDefaultCataloguePageSize;
    c.OemEdition = static_cast<std::uint8_t>(oemFlag);
    // Flags 1 and 2 get the OEM colours; 0 and any other value keep the standard ones.
    c.Colors = (oemFlag == 1 || oemFlag == 2) ? kOemAccentColors : kStandardAccentColors;
    return c;
}

ProductConstants& productConstants()
{
    static ProductConstants constants = LoadProfileConstants(BuiltInAppInfo(), 0);
    return constants;
}

} // namespace rendo::settings
