#pragma once
// The profile values the rest of the program reads, and the edition's
// default accent colours. Folder values keep the profile's "\" separators.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rendo::settings {

struct TAppInfoRec;

// A Windows colour reference: red in the low byte, then green, then blue.
constexpr std::uint32_t ColorRef(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return std::uint32_t{red} | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16);
}

// Accent colours a new operator-settings row receives.
struct AccentColors {
    std::uint32_t ClientColor2 = 0;
    std::uint32_t TotalColor = 0;
    std::uint32_t ActiveColor = 0;

    bool operator==(const AccentColors&) const = default;
};

inline constexpr AccentColors kStandardAccentColors{
    ColorRef(255, 240, 225), ColorRef(255, 199, 142), ColorRef(255, 107, 36)};
inline constexpr AccentColors kOemAccentColors{
    ColorRef(238, 255, 242), ColorRef(200, 255, 214), ColorRef(0, 128, 0)};

// Numbers of the initial-data backups, in the order of InitialDataBackupFiles.
inline constexpr std::array<int, 5> kInitialDataBackupNumbers{11, 21, 22, 23, 31};

struct ProductConstants {
    std::string MakerName;            // Company Name
    std::string MakerUrl;             // Company URL
    std::string ProductYears;         // Since
    std::string ClientSettingsName;   // Zaimu AppName: base name of the client settings file
    std::string DataSubPath;          // Zaimu HomeDir
    std::string ServerShareName;      // Zaimu ShareDir
    std::string ServerDataFolder;     // Zaimu ServerDir
    std::string ServerWorkFolder;     // Zaimu ServerTempDir
    std::string SystemDatabaseFile;   // Zaimu DataDefFile
    std::string DataSetDatabaseFile;  // Zaimu DataFile
    std::string DataSetBackupFile;    // Zaimu DataBackupFile
    std::array<std::string, 5> InitialDataBackupFiles;  // Zaimu DataInitFile with 11, 21, 22, 23, 31
    std::string DataSetSettingsFile;  // Zaimu DataIniFile
    std::string ViewerTempFolderName; // EChobo DataDir
    std::string SiblingProductFolder; // Pelvar HomeDir
    std::string CashBookDataFolder;   // Suitocho DataDir
    std::string CashBookBackupFile;   // Suitocho DataBackupFile
    std::int32_t CataloguePageSize = 0;  // Zaimu DataListCnt
    // 0 standard edition; 1 and 2 select the OEM look.
    std::uint8_t OemEdition = 0;
    AccentColors Colors = kStandardAccentColors;

    bool operator==(const ProductConstants&) const = default;
};

// 1 when the profile's OEM value is exactly "HalvenData", else 0.
std::uint8_t OemEditionFlag(std::string_view oem);

// Replaces the first "%d" of `pattern` by `n`; every other character,
// other "%" sequences included, is kept as written.
std::string FormatNumberedName(std::string_view pattern, int n);

// The constants of a read profile for the given edition flag.
ProductConstants LoadProfileConstants(const TAppInfoRec& rec, int oemFlag);

// The process-wide constants; those of the built-in profile until start-up
// loads the real one.
ProductConstants& productConstants();

} // namespace rendo::settings
