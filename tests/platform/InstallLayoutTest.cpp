#include "platform/InstallLayout.h"

#include "platform/Folders.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;
using rendo::test::TempFolder;
using rendo::test::writeBytes;

namespace rendo::platform {
namespace {

TEST(InstallLayoutTest, InstalledPlacesFollowTheProgramsPrefix)
{
    struct Case {
        const char* name;
        const char* programFolder;
        const char* settingsFolder;
        const char* dataFolder;
    } cases[] = {
        {"a /usr installation keeps its settings in /etc", "/usr/bin", "/etc/rendo", "/usr/share/rendo"},
        {"any other prefix keeps them in its own etc", "/usr/local/bin", "/usr/local/etc/rendo",
         "/usr/local/share/rendo"},
        {"a trailing slash changes nothing", "/opt/rendo/bin/", "/opt/rendo/etc/rendo", "/opt/rendo/share/rendo"},
        {"a program outside a bin folder has no installed places", "/home/user/rendo", "", ""},
        {"a relative bin folder has no prefix", "bin", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstallLayout layout = InstallLayout::ForProgramFolder(c.programFolder);
        EXPECT_EQ(layout.settingsFolder, fs::path(c.settingsFolder));
        EXPECT_EQ(layout.dataFolder, fs::path(c.dataFolder));
    }
}

TEST(InstallLayoutTest, ProgramsOfTheBuildFolderNeverReadTheMachinesEtc)
{
    const InstallLayout layout = InstallLayout::ForRunningProgram();
    ASSERT_FALSE(layout.programFolder.empty());
    EXPECT_NE(layout.settingsFolder, fs::path("/etc/rendo"));
    EXPECT_NE(layout.dataFolder, fs::path("/usr/share/rendo"));
    // Whatever the build folder is called, its installed places lie inside it.
    const fs::path buildFolder = layout.programFolder.parent_path();
    for (const fs::path& folder : {layout.settingsFolder, layout.dataFolder}) {
        const fs::path inside = folder.lexically_relative(buildFolder);
        EXPECT_TRUE(folder.empty() || (!inside.empty() && *inside.begin() != "..")) << folder;
    }
}

TEST(InstallLayoutTest, LookupOrderBesideTheProgramThenTheInstalledPlace)
{
    enum Place { Beside = 1, Settings = 2, Data = 4 };
    enum Kind { SettingsFile, DataFile };
    struct Case {
        const char* name;
        Kind kind;
        int present;
        Place expected;  // the path answered; Beside also when missing
    } cases[] = {
        {"a settings file beside the program wins", SettingsFile, Beside | Settings, Beside},
        {"an installed settings file when none lies beside", SettingsFile, Settings, Settings},
        {"settings are never taken from the data folder", SettingsFile, Data, Beside},
        {"a missing settings file is reported beside the program", SettingsFile, 0, Beside},
        {"a data file beside the program wins", DataFile, Beside | Data, Beside},
        {"installed data when none lies beside", DataFile, Data, Data},
        {"data is never taken from the settings folder", DataFile, Settings, Beside},
        {"a missing data file is reported beside the program", DataFile, 0, Beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder prefix;
        const InstallLayout layout = InstallLayout::ForProgramFolder(prefix / "bin");
        ASSERT_EQ(layout.settingsFolder, prefix / "etc" / "rendo");
        ASSERT_EQ(layout.dataFolder, prefix / "share" / "rendo");
        const std::pair<Place, fs::path> places[] = {
            {Beside, layout.programFolder}, {Settings, layout.settingsFolder}, {Data, layout.dataFolder}};
        for (const auto& [place, folder] : places) {
            fs::create_directories(folder);
            if (c.present & place)
                writeBytes(folder / "file.ini", "x");
        }
        const fs::path found = c.kind == SettingsFile ? layout.SettingsFile("file.ini") : layout.DataFile("file.ini");
        for (const auto& [place, folder] : places) {
            if (place == c.expected) {
                EXPECT_EQ(found, folder / "file.ini");
            }
        }
    }
}

TEST(InstallLayoutTest, AFolderOfDataIsFoundLikeAFile)
{
    TempFolder prefix;
    const InstallLayout layout = InstallLayout::ForProgramFolder(prefix / "bin");
    fs::create_directories(layout.dataFolder / "sql");
    EXPECT_EQ(layout.DataFile("sql"), layout.dataFolder / "sql");
}

} // namespace
} // namespace rendo::platform
