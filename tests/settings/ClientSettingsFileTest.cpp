#include "settings/ClientSettingsFile.h"

#include "platform/IniFile.h"
#include "platform/Sjis.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using rendo::settings::ClientSettingsFile;
using rendo::data::DataMode;
using rendo::settings::ProgramSettings;
using rendo::data::TSystemDef;
using rendo::platform::IniFile;
using rendo::test::TempFolder;

namespace {

const ProgramSettings kDefaults{"DROMEL", "qelmor"};

TSystemDef sampleRecord()
{
    TSystemDef sys;
    sys.ServerName = "dbhost";
    sys.GoGlobal = true;
    sys.GroupMode = false;
    sys.LocalDataRoot = "/srv/data";
    sys.DbUser = "DROMEL";
    sys.DbPassword = "qelmor";
    return sys;
}

class ClientSettingsFileTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::filesystem::path file = dir / "voduzor.ini";
    ClientSettingsFile settings{file, kDefaults};
};

TEST_F(ClientSettingsFileTest, FirstSetupWritesEverySectionAndDropsStaleOnes)
{
    rendo::test::writeBytes(file, "[DATABASE]\r\nX=1\r\n[MAINFORM]\r\nY=2\r\n[OTHER]\r\nZ=3\r\n");
    TSystemDef sys = sampleRecord();
    ASSERT_TRUE(settings.FirstSetup(sys));
    EXPECT_EQ(sys.ServerName, "") << "stand-alone mode drops the host";

    const IniFile ini(file);
    EXPECT_FALSE(ini.sectionExists("DATABASE"));
    EXPECT_FALSE(ini.sectionExists("MAINFORM"));
    EXPECT_EQ(ini.readString("OTHER", "Z"), "3");
    EXPECT_EQ(ini.readSectionValues("APPLICATION"),
              (std::vector<std::string>{"TOP=0", "LEFT=0", "WIDTH=1024", "HEIGHT=738", "CONNECT=0"}));
    EXPECT_EQ(ini.readSectionValues("LOCAL"),
              (std::vector<std::string>{"HOSTNAME=", "GOGLOBAL=YES", "GROUP=NO", "SYSDIR=/srv/data", "USER=DROMEL",
                                        "PASSWORD=qelmor"}));
    EXPECT_EQ(ini.readSectionValues("SERVER"),
              (std::vector<std::string>{"HOSTNAME=", "GOGLOBAL=NO", "GROUP=NO", "SYSDIR=", "USER=DROMEL",
                                        "PASSWORD=qelmor"}));
}

TEST_F(ClientSettingsFileTest, FileHoldingThePasswordIsReadableByItsOwnerOnly)
{
    TSystemDef sys = sampleRecord();
    ASSERT_TRUE(settings.FirstSetup(sys));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ::chmod(file.c_str(), 0644);
    sys.Mode = DataMode::ClientServer;
    ASSERT_TRUE(settings.SaveModeSection(sys));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ClientSettingsFileTest, LoadingFillsMissingAccountFromDefaultsWithTheirCase)
{
    struct Case {
        const char* name;
        const char* contents;
        const char* user;
        const char* password;
    } cases[] = {
        {"missing file", nullptr, "DROMEL", "qelmor"},
        {"keys missing", "[SERVER]\r\nHOSTNAME=db1\r\n", "DROMEL", "qelmor"},
        {"keys given in any case", "[SERVER]\r\nUSER=Alice\r\nPASSWORD=SeCret\r\n", "ALICE", "secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        if (c.contents)
            rendo::test::writeBytes(file, c.contents);
        TSystemDef sys;
        sys.GroupMode = true;
        ASSERT_TRUE(settings.LoadModeSection(sys, DataMode::ClientServer));
        EXPECT_EQ(sys.DbUser, c.user);
        EXPECT_EQ(sys.DbPassword, c.password);
        EXPECT_FALSE(sys.GroupMode);
    }
}

TEST_F(ClientSettingsFileTest, LoadingReadsTheSectionOfTheMode)
{
    rendo::test::writeBytes(file, "[LOCAL]\r\nHOSTNAME=\r\nSYSDIR=C:\\vintaro\\data\r\nGOGLOBAL=yes\r\n"
                                  "[SERVER]\r\nHOSTNAME=db1\r\nSYSDIR=/srv/Data\r\nGOGLOBAL=NO\r\n");
    TSystemDef sys;
    settings.LoadModeSection(sys, DataMode::StandAlone);
    EXPECT_EQ(sys.ServerName, "");
    EXPECT_EQ(sys.LocalDataRoot, "C:/vintaro/data");
    EXPECT_TRUE(sys.GoGlobal);

    settings.LoadModeSection(sys, DataMode::ClientServer);
    EXPECT_EQ(sys.ServerName, "db1");
    EXPECT_EQ(sys.LocalDataRoot, "/srv/Data") << "letter case of a path matters here";
    EXPECT_FALSE(sys.GoGlobal);
}

TEST_F(ClientSettingsFileTest, SavingAModeTouchesOnlyItsSection)
{
    TSystemDef sys = sampleRecord();
    ASSERT_TRUE(settings.FirstSetup(sys));
    sys.Mode = DataMode::ClientServer;
    sys.ServerName = "192.168.0.10";
    sys.LocalDataRoot = "/zevivorezez/data";
    ASSERT_TRUE(settings.SaveModeSection(sys));

    const IniFile ini(file);
    EXPECT_EQ(ini.readString("SERVER", "HOSTNAME"), "192.168.0.10");
    EXPECT_EQ(ini.readString("SERVER", "SYSDIR"), "/zevivorezez/data");
    EXPECT_EQ(ini.readString("LOCAL", "SYSDIR"), "/srv/data");
}

TEST_F(ClientSettingsFileTest, LastModeRoundTripsAndRejectsUnknownModes)
{
    EXPECT_EQ(settings.LastMode(), 0);
    EXPECT_TRUE(settings.SaveLastMode(1));
    EXPECT_EQ(settings.LastMode(), 1);
    EXPECT_FALSE(settings.SaveLastMode(3));
    EXPECT_EQ(settings.LastMode(), 1);
}

TEST_F(ClientSettingsFileTest, UnwritableFolderIsAFailureNotACrash)
{
    const ClientSettingsFile nowhere(dir / "missing" / "voduzor.ini", kDefaults);
    TSystemDef sys = sampleRecord();
    EXPECT_FALSE(nowhere.FirstSetup(sys));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

} // namespace
