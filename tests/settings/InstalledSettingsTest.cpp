#include "settings/AppInfo.h"
#include "settings/ProgramSettings.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using rendo::test::TempFolder;
using rendo::test::writeBytes;

namespace rendo::settings {
namespace {

// An installation below a temporary prefix: PREFIX/bin and PREFIX/etc/rendo.
class InstalledSettingsTest : public ::testing::Test {
protected:
    InstalledSettingsTest()
    {
        fs::create_directories(bin());
        fs::create_directories(etc());
    }
    fs::path bin() const { return prefix / "bin"; }
    fs::path etc() const { return prefix / "etc" / "rendo"; }

    TempFolder prefix;
};

TEST_F(InstalledSettingsTest, AnInstalledProgramReadsTheSettingsOfItsInstallation)
{
    writeBytes(etc() / "AppInfo.ini", "[Application]\r\nOEM=Other\r\n[Zaimu]\r\nAppTitle=Installed\r\n");
    writeBytes(etc() / "rendo.ini", "[Database]\r\nDefaultUser=INSTALLED\r\nDataPasswordKey=k1\r\n");

    TAppInfoRec rec;
    ASSERT_EQ(ReadAppInfo(bin() / "rendo-wizard", rec), kAppInfoRead);
    EXPECT_EQ(rec.ZaimuAppTitle, "Installed");
    EXPECT_EQ(ProgramSettingsFile(bin()), etc() / "rendo.ini");
    EXPECT_EQ(LoadProgramSettings(bin()).DefaultDbUser, "INSTALLED");
    EXPECT_EQ(LoadDataPasswordKey(bin()), "k1");
}

TEST_F(InstalledSettingsTest, SettingsBesideTheProgramWinOverTheInstalledOnes)
{
    writeBytes(etc() / "AppInfo.ini", "[Application]\r\nOEM=Other\r\n[Zaimu]\r\nAppTitle=Installed\r\n");
    writeBytes(bin() / "AppInfo.ini", "[Application]\r\nOEM=Other\r\n[Zaimu]\r\nAppTitle=Beside\r\n");
    writeBytes(etc() / "rendo.ini", "[Database]\r\nDefaultUser=INSTALLED\r\n");
    writeBytes(bin() / "rendo.ini", "[Database]\r\nDefaultUser=BESIDE\r\n");

    TAppInfoRec rec;
    ASSERT_EQ(ReadAppInfo(bin() / "rendo-wizard", rec), kAppInfoRead);
    EXPECT_EQ(rec.ZaimuAppTitle, "Beside");
    EXPECT_EQ(LoadProgramSettings(bin()).DefaultDbUser, "BESIDE");
}

TEST_F(InstalledSettingsTest, AProfileMissingEverywhereIsStillReportedMissing)
{
    TAppInfoRec rec;
    EXPECT_EQ(ReadAppInfo(bin() / "rendo-wizard", rec), kAppInfoMissing);
    EXPECT_TRUE(LoadProgramSettings(bin()).DefaultDbUser.empty());
}

} // namespace
} // namespace rendo::settings
