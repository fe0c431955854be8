// A database module on a real server that goes away: these tests stop and
// start the test server, so they run alone.

#include "data/DataModule.h"

#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "support/TestDatabases.h"
#include "support/TestServer.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace rendo::data;
using rendo::test::RecordingMessages;
using rendo::test::TempFolder;

namespace {

// Runs the test server's control script through bash with the given command and discards its
// standard output. Returns std::system's status, so callers compare it with 0 before relying on
// the server having changed state.
int server(const char* command)
{
    return std::system(("bash " RENDO_SOURCE_DIR "/scripts/firebird-server.sh " + std::string(command) + " >/dev/null")
                           .c_str());
}

// Each test starts with a module in client-server mode whose system and data set databases,
// created fresh in a temporary folder, are both attached through the test server.
class DataModuleServerTest : public ::testing::Test {
protected:
    TempFolder root;
    TSystemDef sys;
    RecordingMessages messages;
    std::unique_ptr<TDM> dm;

    void SetUp() override
    {
        const auto fbServer = rendo::test::testServer();
        if (!fbServer)
            GTEST_SKIP() << "no test server (RENDO_TEST_FB_SERVER)";
        // The folder and, below, the database files are opened to every user so that the server
        // process can open them.
        std::filesystem::permissions(root.path(), std::filesystem::perms::all);
        rendo::test::createSystemDatabase(root / "draccdef.fdb");
        rendo::test::createDataSetDatabase(root / "data" / "dracc.fdb");
        for (const auto& f : {root / "draccdef.fdb", root / "data", root / "data" / "dracc.fdb"})
            std::filesystem::permissions(f, std::filesystem::perms::all);
        sys.Mode = DataMode::ClientServer;
        // "localhost", not the loopback address: that one means the local form.
        sys.ServerName = fbServer->onHost("localhost");
        sys.LocalDataRoot = root.path();
        sys.LogFolder = root.path();
        sys.DbUser = "SYSDBA";
        sys.DbPassword = fbServer->password;
        // The module reports into `messages`, so tests check what it would have shown and how
        // often it asked to terminate.
        dm = std::make_unique<TDM>(sys, DatabaseFileNames{}, messages);
        ASSERT_TRUE(dm->fnAccDefConnected("", true));
        ASSERT_TRUE(dm->fnAccDatConnected("", root / "data", false));
        // The data set's connection string must be the server name, a colon and the full file
        // path.
        EXPECT_EQ(dm->IBDatabaseDAT.database(), sys.ServerName + ":" + (root / "data" / "dracc.fdb").string());
    }

    // The module writes its error log into LogFolder, which is the temporary root here.
    std::string log() const { return rendo::test::readBytes(root / "ErrFbAccess.log"); }
};

TEST_F(DataModuleServerTest, LostConnectionIsRecoveredWhenTheServerIsBack)
{
    // Restarting the server cuts the module's attachments, so the next call meets a lost
    // connection.
    ASSERT_EQ(server("restart"), 0);
    SysIniRow row;
    row.Rec = 1;
    EXPECT_FALSE(dm->GetSysIni(row)) << "the call that met the lost connection fails";
    // The streamed text is built only when the expectation fails, and then `shown` is not empty,
    // so front() has an element.
    EXPECT_TRUE(messages.shown.empty()) << "recovery is silent: " << messages.shown.front().text;
    EXPECT_EQ(messages.terminateRequests, 0);
    EXPECT_NE(log().find("Error=TDM.GetSysIni [3355447"), std::string::npos) << log();
    // After the failed call the module has attached both databases again, and the table lookup
    // proves that they answer.
    EXPECT_TRUE(dm->IBDatabaseDEF.isAttached());
    EXPECT_TRUE(dm->IBDatabaseDAT.isAttached());
    EXPECT_TRUE(dm->fnExistence_Table("ACCDEF1")) << "both databases work again";
}

TEST_F(DataModuleServerTest, ServerThatStaysAwayEndsTheProgramOnce)
{
    ASSERT_EQ(server("stop"), 0);
    SysIniRow row;
    row.Rec = 1;
    EXPECT_FALSE(dm->GetSysIni(row));
    EXPECT_FALSE(dm->GetSysIni(row));
    // The server is restarted before the next ASSERT, so a failed message check cannot leave it
    // stopped for later tests.
    ASSERT_EQ(server("restart"), 0);
    ASSERT_EQ(messages.shown.size(), 1u) << messages.shown.front().text;
    // rfind(prefix, 0) == 0 holds only when the text starts with the expected message. Two failed
    // calls must still give one message and one terminate request.
    EXPECT_EQ(messages.shown[0].text.rfind("何らかの原因でネットワークが物理的に切断されている か", 0), 0u);
    EXPECT_EQ(messages.terminateRequests, 1);
}

} // namespace
