#include "settings/Environment.h"

#include "settings/AppInfo.h"
#include "settings/ProductConstants.h"
#include "settings/ProgramSettings.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace rendo::settings;
using rendo::test::ScopedEnv;
using rendo::test::TempFolder;
using rendo::test::writeBytes;

namespace {

class InitEnvironmentTest : public ::testing::Test {
protected:
    TempFolder root;
    ScopedEnv common{"RENDO_COMMON_APPDATA", (root / "common").string()};
    ScopedEnv documents{"RENDO_DOCUMENTS", (root / "docs").string()};
    ScopedEnv temp{"TEMP", (root / "tmp").string()};
    ProductConstants constants = LoadProfileConstants(BuiltInAppInfo(), 0);
    ProgramSettings settings{"DROMEL", "qelmor"};
    std::filesystem::path programFile = root / "inst" / "bin" / "rendo-wizard";
    std::filesystem::path dataFolder = root / "common" / "vintaro" / "zevivorezez";
    std::filesystem::path clientIni = dataFolder / "voduzor.ini";

    void SetUp() override
    {
        std::filesystem::create_directories(root / "common");
        std::filesystem::create_directories(root / "tmp");
    }

    void writeClientIni(std::string_view contents)
    {
        std::filesystem::create_directories(dataFolder);
        writeBytes(clientIni, contents);
    }

    TSystemDef init()
    {
        TSystemDef sys;
        InitEnvironment(sys, constants, settings, programFile);
        return sys;
    }
};

TEST_F(InitEnvironmentTest, FreshMachineGetsFoldersAndADefaultClientSettingsFile)
{
    const TSystemDef sys = init();

    EXPECT_EQ(sys.ProgramFolder, root / "inst" / "bin");
    EXPECT_EQ(sys.InstallFolder, root / "inst");
    EXPECT_EQ(sys.SqlFolder, root / "inst" / "sql");
    EXPECT_EQ(sys.DataFolder, dataFolder);
    EXPECT_EQ(sys.DocumentsDataFolder, root / "docs" / "vintaro" / "zevivorezez");
    EXPECT_EQ(sys.WinTempFolder, root / "tmp");
    EXPECT_EQ(sys.ViewerTempFolder, root / "tmp" / "drzview");
    for (const auto& folder : {sys.IniFolder, sys.LogFolder, sys.TempFolder, sys.DocumentsDataFolder}) {
        SCOPED_TRACE(folder.string());
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }

    EXPECT_EQ(sys.ClientIniFile, clientIni);
    struct stat st {};
    ASSERT_EQ(::stat(clientIni.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(sys.LocalDataRoot, dataFolder / "data");
    EXPECT_EQ(sys.DbUser, "DROMEL");
    EXPECT_EQ(sys.DbPassword, "qelmor");
    EXPECT_EQ(sys.ServerName, "") << "stand-alone mode has no server";
    EXPECT_FALSE(sys.GoGlobal);
    EXPECT_EQ(sys.GroupId, 10000);
    EXPECT_TRUE(sys.DataPath.empty());
    EXPECT_FALSE(sys.ComputerName.empty());
}

TEST_F(InitEnvironmentTest, ClientSettingsAreTakenAsWrittenWithoutDefaults)
{
    writeClientIni("[LOCAL]\r\nHOSTNAME=db1\r\n");
    TSystemDef sys = init();
    EXPECT_EQ(sys.DbUser, "");
    EXPECT_EQ(sys.DbPassword, "");
    EXPECT_EQ(sys.LocalDataRoot, "");

    writeClientIni("[LOCAL]\r\nGROUP=yes\r\nGOGLOBAL=YES\r\nSYSDIR=D:\\vintaro\\data\r\nUSER=dromel\r\nPASSWORD=QELMOR\r\n");
    sys = init();
    EXPECT_TRUE(sys.GroupMode) << "YES in any letter case";
    EXPECT_FALSE(sys.GoGlobal) << "never in stand-alone mode";
    EXPECT_EQ(sys.LocalDataRoot, "D:/vintaro/data");
    EXPECT_EQ(sys.DbUser, "DROMEL");
    EXPECT_EQ(sys.DbPassword, "qelmor");
}

TEST_F(InitEnvironmentTest, BlankLocalSectionIsWrittenAgain)
{
    writeClientIni("[APPLICATION]\r\nCONNECT=1\r\n[LOCAL]\r\n\r\n   \r\n[SERVER]\r\nHOSTNAME=db1\r\n");
    const TSystemDef sys = init();
    EXPECT_EQ(sys.DbUser, "DROMEL");
    EXPECT_EQ(rendo::platform::IniFile(clientIni).readString("LOCAL", "PASSWORD"), "qelmor");
}

TEST_F(InitEnvironmentTest, TempThatDoesNotExistLeavesTheViewerFolderRootless)
{
    ScopedEnv badTemp("TEMP", (root / "nowhere").string());
    const TSystemDef sys = init();
    EXPECT_EQ(sys.WinTempFolder, "");
    EXPECT_EQ(sys.ViewerTempFolder, "/drzview");
}

TEST_F(InitEnvironmentTest, ClientSettingsThatCannotBeWrittenStopTheStart)
{
    std::filesystem::create_directories(clientIni);
    try {
        init();
        FAIL() << "expected EnvironmentError";
    } catch (const EnvironmentError& e) {
        EXPECT_STREQ(e.what(), "アプリケーションの初期設定がおこなわれていないため\rを終了します。");
    }
}

TEST_F(InitEnvironmentTest, FolderBlockedByAFileRaisesThePlatformError)
{
    std::filesystem::create_directories(dataFolder);
    writeBytes(dataFolder / "log", "not a folder");
    EXPECT_THROW(init(), std::filesystem::filesystem_error);
}

} // namespace
