#include "settings/AppInfo.h"
#include "settings/ProductConstants.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using rendo::test::TempFolder;
using rendo::test::writeBytes;

namespace rendo::settings {
namespace {

class AppInfoTest : public ::testing::Test {
protected:
    // The program need not exist; only its folder is used.
    fs::path programFile() const { return tmp / "rendo"; }
    void writeProfile(std::string_view bytes) const { writeBytes(tmp / "AppInfo.ini", bytes); }

    // A record that no read produces, to see whether a failed read touched it.
    static TAppInfoRec sentinel()
    {
        TAppInfoRec rec;
        rec.OEM = "untouched";
        rec.ZaimuDataListCnt = -7;
        return rec;
    }

    TempFolder tmp;
};

TEST_F(AppInfoTest, OnlyOemDashGivesExactlyTheBuiltInValues)
{
    writeProfile("[Application]\r\nOEM=-\r\n");
    TAppInfoRec rec = sentinel();
    ASSERT_EQ(ReadAppInfo(programFile(), rec), kAppInfoRead);
    EXPECT_EQ(rec, BuiltInAppInfo());
    EXPECT_EQ(rec.OEM, "-");
    EXPECT_EQ(rec.RegKey, "\\SOFTWARE\\VINTARO");
    EXPECT_EQ(rec.ZaimuAppName, "voduzor");
    EXPECT_EQ(rec.ZaimuAppTitle, "ドロメル財務");
    EXPECT_EQ(rec.ZaimuHomeDir, "vintaro\\zevivorezez");
    EXPECT_EQ(rec.ZaimuServerDir, "\\zevivorezez\\data");
    EXPECT_EQ(rec.ZaimuDataDefFile, "draccdef.fdb");
    EXPECT_EQ(rec.ZaimuDataInitFile, "acc%d.gbk");
    EXPECT_EQ(rec.ZaimuDataListCnt, 120);
    EXPECT_EQ(rec.EChoboDataDir, "drzview");
    EXPECT_EQ(rec.SuitochoDataDir, "cb_data");
    EXPECT_EQ(rec.MenuDataConZub02, "Ｚｕｂ復元");
}

TEST_F(AppInfoTest, NoEditionIgnoresEveryOtherKey)
{
    const char* profiles[] = {
        "[Application]\r\nOEM=\r\n[Zaimu]\r\nAppTitle=Other\r\nDataListCnt=5\r\n",
        "[Zaimu]\r\nAppTitle=Other\r\n",
        "",
    };
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        writeProfile(profile);
        TAppInfoRec rec = sentinel();
        ASSERT_EQ(ReadAppInfo(programFile(), rec), kAppInfoRead);
        EXPECT_EQ(rec, BuiltInAppInfo());
    }
}

TEST_F(AppInfoTest, OemEditionWithoutKeysIsEmptyNotDefaulted)
{
    writeProfile("[Application]\r\nOEM=HalvenData\r\n");
    TAppInfoRec rec;
    ASSERT_EQ(ReadAppInfo(programFile(), rec), kAppInfoRead);

    TAppInfoRec expected;
    expected.OEM = "HalvenData";
    expected.ZaimuDataListCnt = 120;
    EXPECT_EQ(rec, expected);

    const int flag = OemEditionFlag(rec.OEM);
    EXPECT_EQ(flag, 1);
    ProductConstants c = LoadProfileConstants(rec, flag);
    EXPECT_EQ(c.ClientSettingsName, "");
    EXPECT_EQ(c.DataSubPath, "");
    EXPECT_EQ(c.SystemDatabaseFile, "");
    for (const std::string& name : c.InitialDataBackupFiles)
        EXPECT_EQ(name, "");
    EXPECT_EQ(c.CataloguePageSize, 120);
    EXPECT_EQ(c.OemEdition, 1);
    EXPECT_EQ(c.Colors, kOemAccentColors);
}

TEST_F(AppInfoTest, OtherEditionIsReadKeyByKey)
{
    writeProfile("[Application]\r\nOEM=Acme\r\nVerTest=T\r\nVerMinorDiff=3\r\n"
                 "[Zaimu]\r\nAppName=acme\r\nHomeDir=acme\\books\r\nDataInitFile=init%d.gbk\r\nDataListCnt=50\r\n");
    TAppInfoRec rec;
    ASSERT_EQ(ReadAppInfo(programFile(), rec), kAppInfoRead);
    EXPECT_EQ(rec.OEM, "Acme");
    EXPECT_EQ(rec.VerTest, "T");
    EXPECT_EQ(rec.VerMinorDiff, 3);
    EXPECT_EQ(rec.ZaimuAppName, "acme");
    EXPECT_EQ(rec.ZaimuHomeDir, "acme\\books") << "separators are converted where folders are formed";
    EXPECT_EQ(rec.ZaimuDataListCnt, 50);
    EXPECT_EQ(rec.ZaimuAppTitle, "") << "missing keys are not defaulted";
    EXPECT_EQ(rec.RegKey, "");

    const int flag = OemEditionFlag(rec.OEM);
    EXPECT_EQ(flag, 0);
    ProductConstants c = LoadProfileConstants(rec, flag);
    EXPECT_EQ(c.ClientSettingsName, "acme");
    EXPECT_EQ(c.DataSubPath, "acme\\books");
    EXPECT_EQ(c.InitialDataBackupFiles[0], "init11.gbk");
    EXPECT_EQ(c.CataloguePageSize, 50);
    EXPECT_EQ(c.Colors, kStandardAccentColors);
}

TEST_F(AppInfoTest, IntegerKeys)
{
    struct Case {
        const char* name;
        const char* text;
        std::int32_t verMajorDiff;
        std::int32_t dataListCnt;
    };
    const Case cases[] = {
        {"NotANumber", "abc", 0, 120},
        {"Empty", "", 0, 120},
        {"TrailingText", "12abc", 0, 120},
        {"Negative", "-3", -3, -3},
        {"PlusSign", "+7", 7, 7},
        {"Largest", "2147483647", 2147483647, 2147483647},
        {"TooLarge", "2147483648", 0, 120},
        {"Fraction", "1.5", 0, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProfile(std::string("[Application]\r\nOEM=X\r\nVerMajorDiff=") + c.text + "\r\n[Zaimu]\r\nDataListCnt=" +
                     c.text + "\r\n");
        TAppInfoRec rec;
        ASSERT_EQ(ReadAppInfo(programFile(), rec), kAppInfoRead);
        EXPECT_EQ(rec.VerMajorDiff, c.verMajorDiff);
        EXPECT_EQ(rec.ZaimuDataListCnt, c.dataListCnt);
    }
}

TEST_F(AppInfoTest, MissingProfileLeavesRecordUntouched)
{
    TAppInfoRec rec = sentinel();
    EXPECT_EQ(ReadAppInfo(programFile(), rec), kAppInfoMissing);
    EXPECT_EQ(rec, sentinel());
    EXPECT_EQ(ReadAppInfo(tmp / "no-such-folder" / "rendo", rec), kAppInfoMissing);
}

TEST_F(AppInfoTest, UnreadableProfileLeavesRecordUntouched)
{
    fs::create_directory(tmp / "AppInfo.ini");
    TAppInfoRec rec = sentinel();
    EXPECT_EQ(ReadAppInfo(programFile(), rec), kAppInfoUnreadable);
    EXPECT_EQ(rec, sentinel());
}

TEST_F(AppInfoTest, ShiftJisProfileReadsAsUtf8)
{
    // "ドロメル財務" and "財務" in Shift_JIS; section and key names in another case.
    writeProfile("[APPLICATION]\r\noem=Acme\r\n[zaimu]\r\napptitle=\x83\x68\x83\x8d\x83\x81\x83\x8b\x8d\xe0\x96\xb1\r\n"
                 "[Company]\r\nName=\x8d\xe0\x96\xb1\r\n");
    TAppInfoRec rec;
    ASSERT_EQ(ReadAppInfo(programFile(), rec), kAppInfoRead);
    EXPECT_EQ(rec.ZaimuAppTitle, "ドロメル財務");
    EXPECT_EQ(LoadProfileConstants(rec, 0).MakerName, "財務");
}

TEST(ProductConstantsTest, BuiltInProfile)
{
    ProductConstants c = LoadProfileConstants(BuiltInAppInfo(), 0);
    EXPECT_EQ(c.ClientSettingsName, "voduzor");
    EXPECT_EQ(c.DataSubPath, "vintaro\\zevivorezez");
    EXPECT_EQ(c.ServerWorkFolder, "\\zevivorezez\\temp");
    EXPECT_EQ(c.DataSetDatabaseFile, "dracc.fdb");
    EXPECT_EQ(c.DataSetBackupFile, "dracc.fbk");
    EXPECT_EQ(c.DataSetSettingsFile, "dracc.ini");
    EXPECT_EQ(c.ViewerTempFolderName, "drzview");
    EXPECT_EQ(c.CashBookBackupFile, "drcashbook.fbk");
    const std::array<std::string, 5> backups{"acc11.gbk", "acc21.gbk", "acc22.gbk", "acc23.gbk", "acc31.gbk"};
    EXPECT_EQ(c.InitialDataBackupFiles, backups);
    EXPECT_EQ(c.CataloguePageSize, 120);
    EXPECT_EQ(c.OemEdition, 0);
    EXPECT_EQ(c.Colors, kStandardAccentColors);
}

TEST(ProductConstantsTest, OemEditionFlagNeedsTheExactCode)
{
    EXPECT_EQ(OemEditionFlag("HalvenData"), 1);
    EXPECT_EQ(OemEditionFlag("halvendata"), 0);
    EXPECT_EQ(OemEditionFlag("HalvenData2"), 0);
    EXPECT_EQ(OemEditionFlag("-"), 0);
    EXPECT_EQ(OemEditionFlag(""), 0);
}

TEST(ProductConstantsTest, AccentColoursByEditionFlag)
{
    // Red in the low byte.
    EXPECT_EQ(kStandardAccentColors.ClientColor2, 0xE1F0FFu);
    EXPECT_EQ(kStandardAccentColors.TotalColor, 0x8EC7FFu);
    EXPECT_EQ(kStandardAccentColors.ActiveColor, 0x246BFFu);
    EXPECT_EQ(kOemAccentColors.ClientColor2, 0xF2FFEEu);
    EXPECT_EQ(kOemAccentColors.TotalColor, 0xD6FFC8u);
    EXPECT_EQ(kOemAccentColors.ActiveColor, 0x008000u);

    const TAppInfoRec rec = BuiltInAppInfo();
    EXPECT_EQ(LoadProfileConstants(rec, 0).Colors, kStandardAccentColors);
    EXPECT_EQ(LoadProfileConstants(rec, 1).Colors, kOemAccentColors);
    EXPECT_EQ(LoadProfileConstants(rec, 2).Colors, kOemAccentColors);
    EXPECT_EQ(LoadProfileConstants(rec, 3).Colors, kStandardAccentColors);
}

TEST(ProductConstantsTest, CataloguePageSizeMustBePositive)
{
    TAppInfoRec rec = BuiltInAppInfo();
    for (std::int32_t size : {0, -1}) {
        rec.ZaimuDataListCnt = size;
        EXPECT_EQ(LoadProfileConstants(rec, 0).CataloguePageSize, 120) << size;
    }
    rec.ZaimuDataListCnt = 1;
    EXPECT_EQ(LoadProfileConstants(rec, 0).CataloguePageSize, 1);
}

TEST(ProductConstantsTest, NumberedNamesTakeOtherPercentSignsLiterally)
{
    struct Case {
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {"acc%d.gbk", "acc11.gbk"},
        {"acc.gbk", "acc.gbk"},
        {"", ""},
        {"%d%d", "11%d"},
        {"%s%d", "%s11"},
        {"%n%x%d", "%n%x11"},
        {"%.2d%d", "%.2d11"},
        {"100%%d", "100%%d"},
        {"acc%", "acc%"},
        {"%", "%"},
        {"名前%d", "名前11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatNumberedName(c.pattern, 11), c.expected);
    }
}

TEST(ProductConstantsTest, ProcessWideInstanceStartsFromTheBuiltInProfile)
{
    EXPECT_EQ(productConstants().ClientSettingsName, "voduzor");
    EXPECT_EQ(appInfo(), BuiltInAppInfo());
}

} // namespace
} // namespace rendo::settings
