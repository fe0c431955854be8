#include "select/AppIniCreateBox.h"

#include "platform/IniFile.h"
#include "select/MessageRecorder.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace rendo::select;
using rendo::settings::ClientSettingsFile;
using rendo::settings::ProgramSettings;
using rendo::data::DataMode;
using rendo::data::TSystemDef;
using rendo::platform::IniFile;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFixed = "/zevivorezez/data";

class AppIniCreateBoxTest : public ::testing::Test {
protected:
    rendo::test::TempFolder root;
    fs::path file = root / "voduzor.ini";
    ProgramSettings defaults{"DROMEL", "qelmor"};
    TSystemDef sys;
    rendo::test::MessageRecorder messages;

    void SetUp() override
    {
        sys.LocalDataRoot = "/var/lib/rendo/vintaro/zevivorezez/data";
        sys.DbUser = "DROMEL";
        sys.DbPassword = "qelmor";
        ASSERT_TRUE(ClientSettingsFile(file, defaults).FirstSetup(sys));
    }

    void writeServer(const char* key, const char* value)
    {
        IniFile ini(file);
        ini.writeString("SERVER", key, value);
        ini.save();
    }

    std::string read(const char* section, const char* key) const { return IniFile(file).readString(section, key); }

    std::unique_ptr<TAppIniCreateBox> prepared(DataMode mode)
    {
        sys.Mode = mode;
        auto box = std::make_unique<TAppIniCreateBox>(sys, ClientSettingsFile(file, defaults), nullptr, kFixed);
        box->SetDriveChoices({"/", "/home"});
        box->Prepare();
        return box;
    }
};

TEST_F(AppIniCreateBoxTest, ShowingLoadsTheServerSectionWithThePasswordHidden)
{
    writeServer("HOSTNAME", "dbsrv");
    writeServer("SYSDIR", "/srv/zevivorezez/data");
    writeServer("USER", "dromel");
    writeServer("PASSWORD", "QELMOR");
    auto box = prepared(DataMode::ClientServer);

    EXPECT_EQ(box->ComputerEdit()->text().toStdString(), "dbsrv");
    EXPECT_EQ(box->DriveBox()->currentText().toStdString(), "/srv") << "a drive this machine lacks is kept";
    EXPECT_EQ(box->FixedFolderLabel()->text().toStdString(), kFixed);
    EXPECT_EQ(box->UserEdit()->text().toStdString(), "DROMEL");
    EXPECT_EQ(box->PasswordEdit()->text().toStdString(), "qelmor");
    EXPECT_EQ(box->PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(box->UserEdit()->isReadOnly());
    EXPECT_TRUE(box->PasswordEdit()->isReadOnly());
    EXPECT_EQ(sys.ServerName, "dbsrv");
}

TEST_F(AppIniCreateBoxTest, TheDriveOfTheDataRootIsSelected)
{
    struct Case {
        const char* name;
        const char* sysdir;
        const char* drive;
    } cases[] = {
        {"first setup leaves it empty", "", "/"},
        {"root drive", "/zevivorezez/data", "/"},
        {"listed mount point", "/home/zevivorezez/data", "/home"},
        {"trailing slash", "/home/zevivorezez/data/", "/home"},
        {"another folder: the first drive", "/data/elsewhere", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeServer("SYSDIR", c.sysdir);
        auto box = prepared(DataMode::ClientServer);
        EXPECT_EQ(box->DriveBox()->currentText().toStdString(), c.drive);
    }
}

TEST_F(AppIniCreateBoxTest, OkChecksTheFieldsAndSavesTheServerSection)
{
    struct Case {
        const char* name;
        DataMode mode;
        const char* computer;
        const char* drive;
        const char* fileUser;  // nullptr: keep the file's
        const char* filePassword;
        const char* message;   // nullptr: accepted
        const char* sysServer;
        const char* savedHost;
        const char* savedSysdir;
    } cases[] = {
        {"client/server", DataMode::ClientServer, " DBSRV ", "/home", nullptr, nullptr, nullptr, "dbsrv", "dbsrv",
         "/home/zevivorezez/data"},
        {"root drive", DataMode::ClientServer, "10.0.0.5", "/", nullptr, nullptr, nullptr, "10.0.0.5", "10.0.0.5",
         "/zevivorezez/data"},
        {"typed drive", DataMode::ClientServer, "dbsrv", "/srv/", nullptr, nullptr, nullptr, "dbsrv", "dbsrv",
         "/srv/zevivorezez/data"},
        {"blank computer in client/server mode", DataMode::ClientServer, "   ", "/", nullptr, nullptr,
         kMsgNoComputerName, "", "", ""},
        {"blank computer in stand-alone mode", DataMode::StandAlone, "", "/", nullptr, nullptr, nullptr, "", "",
         "/zevivorezez/data"},
        {"stand-alone keeps the name out of its record", DataMode::StandAlone, "dbsrv", "/home", nullptr, nullptr,
         nullptr, "", "dbsrv", "/home/zevivorezez/data"},
        {"drive not a folder", DataMode::ClientServer, "dbsrv", "D:", nullptr, nullptr, kMsgBadDrive, "dbsrv", "",
         ""},
        {"blank user", DataMode::ClientServer, "dbsrv", "/", "", nullptr, kMsgNoDbUser, "dbsrv", "", ""},
        {"blank password", DataMode::ClientServer, "dbsrv", "/", nullptr, " ", kMsgNoDbPassword, "dbsrv", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.fileUser)
            writeServer("USER", c.fileUser);
        if (c.filePassword)
            writeServer("PASSWORD", c.filePassword);
        messages.shown.clear();
        sys.ServerName.clear();
        const std::string localBefore = read("LOCAL", "SYSDIR");

        auto box = prepared(c.mode);
        box->ComputerEdit()->setText(QString::fromUtf8(c.computer));
        box->DriveBox()->setEditText(QString::fromUtf8(c.drive));
        box->OkButton()->click();

        if (c.message) {
            ASSERT_EQ(messages.texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(messages.shown.back().type, rendo::data::DialogType::Error);
            EXPECT_EQ(box->result(), QDialog::Rejected) << "the window stays";
            EXPECT_EQ(read("SERVER", "HOSTNAME"), "") << "nothing saved";
        } else {
            EXPECT_TRUE(messages.shown.empty()) << messages.last();
            EXPECT_EQ(box->result(), QDialog::Accepted);
            EXPECT_EQ(read("SERVER", "HOSTNAME"), c.savedHost);
            EXPECT_EQ(read("SERVER", "SYSDIR"), c.savedSysdir);
            EXPECT_EQ(read("SERVER", "USER"), "DROMEL");
            EXPECT_EQ(read("SERVER", "PASSWORD"), "qelmor");
            EXPECT_EQ(read("SERVER", "GOGLOBAL"), "NO");
        }
        EXPECT_EQ(sys.ServerName, c.sysServer);
        EXPECT_EQ(read("LOCAL", "SYSDIR"), localBefore) << "the stand-alone section is never touched";
        if (c.mode == DataMode::StandAlone) {
            EXPECT_EQ(sys.LocalDataRoot, "/var/lib/rendo/vintaro/zevivorezez/data");
        }
    }
}

TEST_F(AppIniCreateBoxTest, CancelSavesNothing)
{
    writeServer("HOSTNAME", "dbsrv");
    const std::string before = rendo::test::readBytes(file);
    auto box = prepared(DataMode::ClientServer);
    box->ComputerEdit()->setText("other");
    box->CancelButton()->click();
    EXPECT_EQ(box->result(), QDialog::Rejected);
    EXPECT_EQ(rendo::test::readBytes(file), before);
}

TEST_F(AppIniCreateBoxTest, AFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    auto box = prepared(DataMode::ClientServer);
    fs::remove(file);
    fs::create_directory(file);  // a folder where the file should be
    box->ComputerEdit()->setText("dbsrv");
    box->OkButton()->click();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kMsgSettingsNotSaved});
    EXPECT_EQ(box->result(), QDialog::Rejected);
}

TEST(ServerDrives, LocalDiskMountPointsFollowTheRoot)
{
    const char* mounts = "overlay / overlay rw 0 0\n"
                         "proc /proc proc rw 0 0\n"
                         "/dev/sda1 /srv/fire\\040bird ext4 rw 0 0\n"
                         "/dev/sdb1 /data xfs rw 0 0\n"
                         "/dev/sda1 /etc/hosts ext4 rw 0 0\n"
                         "/dev/sda2 /boot/efi vfat rw 0 0\n"
                         "server:/export /mnt/nfs nfs4 rw 0 0\n"
                         "tmpfs /tmp tmpfs rw 0 0\n"
                         "/dev/sdb1 /data xfs rw 0 0\n";
    const auto drives =
        LocalDrivesFromMounts(mounts, [](const std::string& p) { return p != "/etc/hosts"; });
    EXPECT_EQ(drives, (std::vector<std::string>{"/", "/data", "/srv/fire bird"}));
    EXPECT_EQ(LocalDrives().front(), "/");
}

TEST(ServerDrives, DataRootSplitsIntoDriveAndFixedFolder)
{
    struct Case {
        const char* root;
        const char* drive;
    } cases[] = {
        {"/zevivorezez/data", "/"},
        {"/home/zevivorezez/data", "/home"},
        {"/home/zevivorezez/data/", "/home"},
        {"/home/xzevivorezez/data", ""},
        {"zevivorezez/data", ""},
        {"/home/zevivorezez", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(DataRootDrive(c.root, kFixed), c.drive);
    }
    EXPECT_EQ(JoinDataRoot("/", kFixed), "/zevivorezez/data");
    EXPECT_EQ(JoinDataRoot("/srv/", kFixed), "/srv/zevivorezez/data");
}

} // namespace
