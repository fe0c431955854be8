#include "settings/AppInfo.h"

#include "platform/IniFile.h"
#include "platform/InstallLayout.h"

#include <charconv>
#include <system_error>
#include <variant>

namespace fs = std::filesystem;

namespace rendo::settings {

namespace {

using StringField = std::string TAppInfoRec::*;
using IntegerField = std::int32_t TAppInfoRec::*;

// Every key of the profile, once, with the standard edition's value. For an
// integer key that value is also what text that is not a number reads as.
struct ProfileKey {
    const char* section;
    const char* key;
    std::variant<StringField, IntegerField> field;
    const char* builtInText;
    std::int32_t builtInNumber;
};

// Strings and their built-in values, in profile order. The product's year
// range and the maker's contact lines are not known here and stay empty.
const ProfileKey kProfileKeys[] = {
    {"Application", "OEM", &TAppInfoRec::OEM, "-", 0},
    {"Application", "Since", &TAppInfoRec::Since, "", 0},
    {"Application", "RegKey", &TAppInfoRec::RegKey, "\\SOFTWARE\\VINTARO", 0},
    {"Application", "Zub", &TAppInfoRec::Zub, "Ｚｕｂキーステーション", 0},
    {"Application", "ZubAlias", &TAppInfoRec::ZubAlias, "Ｚｕｂ", 0},
    {"Application", "VerMajorDiff", &TAppInfoRec::VerMajorDiff, nullptr, 0},
    {"Application", "VerMinorDiff", &TAppInfoRec::VerMinorDiff, nullptr, 0},
    {"Application", "VerRevDiff", &TAppInfoRec::VerRevDiff, nullptr, 0},
    {"Application", "VerTest", &TAppInfoRec::VerTest, "", 0},
    {"Application", "SuitochoBlind", &TAppInfoRec::SuitochoBlind, nullptr, 0},
    {"Company", "Name", &TAppInfoRec::CompanyName, "", 0},
    {"Company", "ZipCode", &TAppInfoRec::CompanyZipCode, "", 0},
    {"Company", "Addr", &TAppInfoRec::CompanyAddr, "", 0},
    {"Company", "TEL", &TAppInfoRec::CompanyTEL, "", 0},
    {"Company", "FAX", &TAppInfoRec::CompanyFAX, "", 0},
    {"Company", "Mail", &TAppInfoRec::CompanyMail, "", 0},
    {"Company", "URL", &TAppInfoRec::CompanyURL, "", 0},
    {"Zaimu", "AppName", &TAppInfoRec::ZaimuAppName, "voduzor", 0},
    {"Zaimu", "AppTitle", &TAppInfoRec::ZaimuAppTitle, "ドロメル財務", 0},
    {"Zaimu", "AppTitle_CL", &TAppInfoRec::ZaimuAppTitle_CL, "顧問先版", 0},
    {"Zaimu", "RegKey", &TAppInfoRec::ZaimuRegKey, "ZEVIVOREZEZ", 0},
    {"Zaimu", "HomeDir", &TAppInfoRec::ZaimuHomeDir, "vintaro\\zevivorezez", 0},
    {"Zaimu", "ShareDir", &TAppInfoRec::ZaimuShareDir, "zevivorezez", 0},
    {"Zaimu", "ServerDir", &TAppInfoRec::ZaimuServerDir, "\\zevivorezez\\data", 0},
    {"Zaimu", "ServerTempDir", &TAppInfoRec::ZaimuServerTempDir, "\\zevivorezez\\temp", 0},
    {"Zaimu", "DataDefFile", &TAppInfoRec::ZaimuDataDefFile, "draccdef.fdb", 0},
    {"Zaimu", "DataFile", &TAppInfoRec::ZaimuDataFile, "dracc.fdb", 0},
    {"Zaimu", "DataBackupFile", &TAppInfoRec::ZaimuDataBackupFile, "dracc.fbk", 0},
    {"Zaimu", "DataInitFile", &TAppInfoRec::ZaimuDataInitFile, "acc%d.gbk", 0},
    {"Zaimu", "DataIniFile", &TAppInfoRec::ZaimuDataIniFile, "dracc.ini", 0},
    {"Zaimu", "DataListCnt", &TAppInfoRec::ZaimuDataListCnt, nullptr, 120},
    {"EChobo", "AppTitle", &TAppInfoRec::EChoboAppTitle, "電子帳簿", 0},
    {"EChobo", "DataDir", &TAppInfoRec::EChoboDataDir, "drzview", 0},
    {"EChobo", "WriteDirFmt", &TAppInfoRec::EChoboWriteDirFmt, "drz%.2dcd", 0},
    {"Pelvar", "AppTitle", &TAppInfoRec::PelvarAppTitle, "経営Pelvar", 0},
    {"Pelvar", "RegKey", &TAppInfoRec::PelvarRegKey, "PELVAR", 0},
    {"Pelvar", "HomeDir", &TAppInfoRec::PelvarHomeDir, "vintaro\\zevivorezez", 0},
    {"Suitocho", "AppTitle", &TAppInfoRec::SuitochoAppTitle, "ドロメル現金出納帳", 0},
    {"Suitocho", "RegKey", &TAppInfoRec::SuitochoRegKey, "SUITOCHO", 0},
    {"Suitocho", "DataDir", &TAppInfoRec::SuitochoDataDir, "cb_data", 0},
    {"Suitocho", "DataBackupFile", &TAppInfoRec::SuitochoDataBackupFile, "drcashbook.fbk", 0},
    {"Menu", "DataCon", &TAppInfoRec::MenuDataCon, "データ通信", 0},
    {"Menu", "DataCon01", &TAppInfoRec::MenuDataCon01, "データ送信", 0},
    {"Menu", "DataCon02", &TAppInfoRec::MenuDataCon02, "データ受信", 0},
    {"Menu", "DataCon03", &TAppInfoRec::MenuDataCon03, "通信設定", 0},
    {"Menu", "DataConZub01", &TAppInfoRec::MenuDataConZub01, "Ｚｕｂ保存", 0},
    {"Menu", "DataConZub02", &TAppInfoRec::MenuDataConZub02, "Ｚｕｂ復元", 0},
};

// The whole text as a 32-bit decimal number with an optional sign.
std::int32_t toInteger(const std::string& text, std::int32_t fallback)
{
    std::string_view digits = text;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return fallback;
    return value;
}

} // namespace

TAppInfoRec BuiltInAppInfo()
{
    TAppInfoRec rec;
    for (const ProfileKey& k : kProfileKeys) {
        if (auto text = std::get_if<StringField>(&k.field))
            rec.**text = k.builtInText;
        else
            rec.*std::get<IntegerField>(k.field) = k.builtInNumber;
    }
    return rec;
}

int ReadAppInfo(const fs::path& programFile, TAppInfoRec& rec)
{
    const fs::path file =
        platform::InstallLayout::ForProgramFolder(programFile.parent_path()).SettingsFile(kAppInfoFileName);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found)
        return kAppInfoMissing;
    if (status.type() == fs::file_type::none)
        return kAppInfoUnreadable;

    try {
        const platform::IniFile ini(file);
        if (!ini.loaded())
            return kAppInfoUnreadable;

        const std::string oem = ini.readString("Application", "OEM");
        if (oem.empty() || oem == "-") {
            rec = BuiltInAppInfo();
            return kAppInfoRead;
        }

        // Missing keys stay empty: an edition's profile is complete by itself.
        TAppInfoRec read;
        for (const ProfileKey& k : kProfileKeys) {
            std::string value = ini.readString(k.section, k.key);
            if (auto text = std::get_if<StringField>(&k.field))
                read.**text = std::move(value);
            else
                read.*std::get<IntegerField>(k.field) = toInteger(value, k.builtInNumber);
        }
        rec = std::move(read);
        return kAppInfoRead;
    } catch (const std::exception&) {
        return kAppInfoUnreadable;
    }
}

TAppInfoRec& appInfo()
{
    static TAppInfoRec rec = BuiltInAppInfo();
    return rec;
}

} // namespace rendo::settings
