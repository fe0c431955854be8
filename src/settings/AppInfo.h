#pragma once
// The application profile AppInfo.ini: everything that differs between the
// brands and editions of the source product. Values are kept as the profile
// writes them; folder values keep their "\" separators and are converted
// where folders are formed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace rendo::settings {

struct TAppInfoRec {
    // [Application]
    std::string OEM;
    std::string Since;
    std::string RegKey;
    std::string Zub;
    std::string ZubAlias;
    std::int32_t VerMajorDiff = 0;
    std::int32_t VerMinorDiff = 0;
    std::int32_t VerRevDiff = 0;
    std::string VerTest;
    std::int32_t SuitochoBlind = 0;
    // [Company]
    std::string CompanyName;
    std::string CompanyZipCode;
    std::string CompanyAddr;
    std::string CompanyTEL;
    std::string CompanyFAX;
    std::string CompanyMail;
    std::string CompanyURL;
    // [Zaimu]
    std::string ZaimuAppName;
    std::string ZaimuAppTitle;
    std::string ZaimuAppTitle_CL;
    std::string ZaimuRegKey;
    std::string ZaimuHomeDir;
    std::string ZaimuShareDir;
    std::string ZaimuServerDir;
    std::string ZaimuServerTempDir;
    std::string ZaimuDataDefFile;
    std::string ZaimuDataFile;
    std::string ZaimuDataBackupFile;
    std::string ZaimuDataInitFile;
    std::string ZaimuDataIniFile;
    std::int32_t ZaimuDataListCnt = 0;
    // [EChobo]
    std::string EChoboAppTitle;
    std::string EChoboDataDir;
    std::string EChoboWriteDirFmt;
    // [Pelvar]
    std::string PelvarAppTitle;
    std::string PelvarRegKey;
    std::string PelvarHomeDir;
    // [Suitocho]
    std::string SuitochoAppTitle;
    std::string SuitochoRegKey;
    std::string SuitochoDataDir;
    std::string SuitochoDataBackupFile;
    // [Menu]
    std::string MenuDataCon;
    std::string MenuDataCon01;
    std::string MenuDataCon02;
    std::string MenuDataCon03;
    std::string MenuDataConZub01;
    std::string MenuDataConZub02;

    bool operator==(const TAppInfoRec&) const = default;
};

inline constexpr const char* kAppInfoFileName = "AppInfo.ini";

// ReadAppInfo results.
inline constexpr int kAppInfoRead = 1;
inline constexpr int kAppInfoMissing = 0;
inline constexpr int kAppInfoUnreadable = -10;

inline constexpr const char* kMsgAppInfoMissing =
    "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\rアプリケーションを強制終了します。";
inline constexpr const char* kMsgAppInfoUnreadable =
    "アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。\rアプリケーションを強制終了します。";

// The standard edition's values, used when the profile names no edition.
TAppInfoRec BuiltInAppInfo();

// Reads AppInfo.ini into `rec`: the one beside `programFile`, else the one of
// the program's installation (platform::InstallLayout).
// kAppInfoRead (1): filled, from the file or, when OEM is empty or "-", from
// the built-in values. kAppInfoMissing (0): no such file. kAppInfoUnreadable
// (-10): the file could not be read. `rec` changes only on success.
int ReadAppInfo(const std::filesystem::path& programFile, TAppInfoRec& rec);

// The process-wide profile; the built-in values until start-up reads the file.
TAppInfoRec& appInfo();

} // namespace rendo::settings
